#pragma once
// The player's profile: `mainmenu` shows the chosen picture, name and flag on the main menu, and
// `Avatar` is the panel where the player types a name and picks a picture and a flag.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world_local.h"
#include "engine/ui/ui.h"
#include "game/common/scene_types.h"

namespace game {

class mainmenu : public engine::Component {
public:
    // The live widget; set when one is created.
    static engine::WorldLocal<engine::Ref<mainmenu>> instance;

    std::vector<std::string> charctersImg;  // pictures, by "avatar"
    engine::Ref<engine::Image> CharctImg;
    int charactNo = 0;
    std::string charctName;
    engine::Ref<engine::Text> nameText;
    std::vector<std::string> flagimages;  // pictures, by "flag"
    engine::Ref<engine::Image> flagimage;
    int flagno = 0;
    engine::Ref<engine::GameObject> AwatarSelect;

    void awake() override;
    const engine::OpTable& operations() const override;

    void characterCheck();
    void flagcheck();
};

class Avatar : public engine::Component {
public:
    std::string InName;
    engine::Ref<engine::InputField> InputField;
    engine::Ref<engine::GameObject> tickcharct;
    ObjArray CharacterImg;
    int CharctIndex = 0;
    engine::Ref<engine::GameObject> ContinueBtn;
    std::vector<std::string> charctersImg;
    engine::Ref<engine::Image> CharctImg;
    int charactNo = 0;
    engine::Ref<engine::GameObject> tickflag;
    std::vector<std::string> flagsprit;
    engine::Ref<engine::Image> flagimage;
    int flagno = 0;
    ObjArray flagimages;
    ObjArray greetings;
    int falgindex = 0;
    int greetindex = 0;
    engine::Ref<engine::Slider> slider;
    int totalLevels = 25;
    int currentlevel = 0;
    engine::Ref<engine::Text> rank;
    engine::Ref<engine::GameObject> glow;

    void onEnable() override;
    void start() override;
    void update() override;
    const engine::OpTable& operations() const override;

    void GetCharct(int i);
    void GetFlag(int i);
    void CheckState();
    void GetName();
    void ContinueAvatar();
    void updateprogressbar();
    void checkrank();

private:
    void showGreeting(int index);
};

// Puts `tick` on `choice`, in its middle; nothing when either is missing.
void placeTick(engine::GameObject* tick, engine::GameObject* choice);

}  // namespace game
