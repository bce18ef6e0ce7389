#pragma once
// Draws a frame with OpenGL 3.3 core: the scene's shapes through its camera, then the UI canvases
// and the overlays in the letterboxed 1280 x 720 canvas. Needs a current context.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "app/window/gl.h"

#include "app/view/panel_fade.h"
#include "app/view/png.h"
#include "app/view/scene_view.h"
#include "app/view/ui_layer.h"
#include "app/view/ui_view.h"
#include "app/window/text.h"
#include "engine/ui/ui.h"

namespace app::window {

class Renderer {
public:
    // Throws std::runtime_error when a shader does not build.
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws into the default framebuffer of `width` x `height` pixels.
    void draw(const view::SceneFrame& scene, const std::vector<engine::UiDrawItem>& ui,
              const std::vector<view::OverlayBox>& overlay, int width, int height);
    // In play the HUD's changes reach the screen a frame after they are drawn, which spares this
    // thread a wait for the whole picture on every frame the HUD changes; a screenshot keeps each
    // frame's HUD in that frame.
    void setHudFrameBehind(bool behind) { hudFrameBehind_ = behind; }
    // What was drawn last, read back from the framebuffer.
    view::RgbImage readPixels(int width, int height) const;
    const TextRenderer& text() const { return text_; }
    // The pixels of the HUD's layer drawn again in the last frame (0 when nothing on it changed).
    long hudPixelsRedrawn() const { return hudPixelsRedrawn_; }
    // With WRESTLE_PASS_TIMES set, the last frame's passes and their milliseconds.
    std::string lastPasses() const;

    // With WRESTLE_PASS_TIMES set in the environment, every pass waits for OpenGL to finish it and
    // is timed; the means per frame are printed to the standard error when the renderer goes.
    // (The waiting slows the frames down: for finding where a frame's time goes, not for play.)
    // WRESTLE_PASS_TIMES=cpu times the passes without waiting: how long this thread takes to hand
    // each over, waits of OpenGL's own included. WRESTLE_PASS_TIMES=samples also counts the pixels
    // each pass writes (those that pass the depth test; an occlusion query round every pass, each
    // waited for), to find where pixels are filled and hidden again.
    struct PassTimes {
        bool on = false;
        bool waits = true;
        bool samples = false;
        GLuint query = 0;
        std::vector<std::pair<const char*, double>> written;  // pixels, summed over the frames
        std::chrono::steady_clock::time_point last;
        std::vector<std::pair<const char*, double>> totals;  // milliseconds, summed over the frames
        long frames = 0;
        std::vector<std::pair<const char*, double>> frame;  // this frame's passes, milliseconds
        void start();
        void mark(const char* pass);
        std::string report() const;
    };

private:
    struct MeshBuffers {
        GLuint vao = 0, vertices = 0, indices = 0, instances = 0;
        GLsizei indexCount = 0;
    };
    void buildMeshes();
    // Draws the instances in view, layer by layer.
    void drawInstances(const std::vector<view::Instance>& instances, const glm::mat4& viewProj, bool lit);
    void drawBodies(const view::SceneFrame& scene, const glm::mat4& viewProj);
    // The hall's fixed parts: handed to OpenGL once, drawn piece by piece where the camera sees them.
    void uploadHall(const view::Hall& hall);
    void drawHall(const view::SceneFrame& scene, const glm::mat4& viewProj, const std::vector<view::HallPiece>& pieces);
    void drawCrowd(const view::SceneFrame& scene, const glm::mat4& viewProj);
    void drawBeams(const view::SceneFrame& scene, const glm::mat4& viewProj);
    void drawShadows(const std::vector<view::ShadowPatch>& patches, const glm::mat4& viewProj);
    void drawGlows(const std::vector<view::Glow>& glows, const glm::mat4& view, const glm::mat4& proj);
    void drawBox(const engine::Rect& rect, float rotation, engine::vec4 color, view::UiShape shape, float radius,
                 engine::FillMethod fill, float amount, bool reversed, float ring = 0.0f);
    void drawText(std::string_view text, float fontSize, const engine::Rect& rect, engine::TextAlign align,
                  engine::vec4 color, Face face = Face::Text);
    // The UI's items drawn into uiLayer_, again only where they changed since the last frame, and
    // the layer laid over the picture where it has anything.
    void drawUi(const std::vector<engine::UiDrawItem>& ui);
    void drawUiItem(const engine::UiDrawItem& item, std::size_t index);
    // Copies what was drawn into the layer and not yet into its laid-over copy.
    void showLayerChanges();
    // Hands quads of (x, y, u, v) vertices to textVao_, in a buffer of their own this frame.
    void uploadQuads(const std::vector<float>& vertices);
    void setClip(const std::optional<engine::Rect>& clip);

    static constexpr int kMeshes = 6;  // in the order of view::Mesh
    MeshBuffers meshes_[kMeshes];
    GLuint bodyProgram_ = 0;
    // Each body's skin handed to OpenGL once and kept while it is drawn; a frame hands over only
    // its bones.
    struct SkinBuffers {
        std::shared_ptr<const view::BodySkin> skin;
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei count = 0;
        long lastDrawn = 0;  // the frame it was last drawn in
    };
    const SkinBuffers& skinBuffers(const std::shared_ptr<const view::BodySkin>& skin);
    static void dropSkin(SkinBuffers& b);
    std::vector<SkinBuffers> skins_;
    long frame_ = 0;
    GLuint shadowProgram_ = 0, shadowVao_ = 0, shadowVertices_ = 0, shadowIndices_ = 0;
    std::vector<view::ShadowPatch::Vertex> shadowVertexData_;
    std::vector<std::uint32_t> shadowIndexData_;
    GLuint solidProgram_ = 0, glowProgram_ = 0, textProgram_ = 0;
    GLuint hallProgram_ = 0, crowdProgram_ = 0, beamProgram_ = 0;
    GLuint hallVao_ = 0, hallVertices_ = 0, hallIndices_ = 0;
    GLuint crowdVao_ = 0, crowdMesh_ = 0, crowdMeshIndices_ = 0, crowdInstances_ = 0;
    GLsizei crowdBodyIndices_ = 0, crowdArmIndices_ = 0;  // the arms' indices follow the torso's and head's
    GLuint beamVao_ = 0, beamVertices_ = 0, beamIndices_ = 0;
    GLsizei beamIndexCount_ = 0;
    std::shared_ptr<const view::Hall> hall_;  // the hall in OpenGL's buffers
    glm::vec4 planes_[6];                     // of the view, this frame
    // The UI's programs, one for each shape, fill (none, along an axis, radial) and ring or not,
    // with their uniforms' locations.
    struct UiProgram {
        GLuint id = 0;
        GLint rect = -1, rotation = -1, outer = -1, inner = -1, color = -1, radius = -1, fill = -1, amount = -1,
              reversed = -1, pixel = -1, ring = -1;
    };
    static constexpr int uiVariant(int shape, int fill, bool ring) { return (shape * 3 + fill) * 2 + (ring ? 1 : 0); }
    UiProgram uiPrograms_[18];
    GLuint uiProgramInUse_ = 0;
    std::pair<GLint, GLsizei> uiQuad_, uiFrame_, uiAnnulus_;  // first vertex and count in quadVertices_
    GLuint quadVao_ = 0, quadVertices_ = 0;
    GLuint glowVao_ = 0, glowInstances_ = 0;
    GLuint textVao_ = 0, textVertices_ = 0;
    std::vector<GLuint> quadBuffers_;  // for the uploads of a frame, in turn (see uploadQuads)
    std::size_t quadBufferNext_ = 0;
    view::CanvasViewport canvas_;
    TextRenderer text_;
    std::vector<float> scratch_;
    std::vector<std::pair<int, std::size_t>> order_;  // (layer and mesh, instance)
    std::vector<GlyphQuad> glyphs_;

    // The HUD is redrawn into a texture of the canvas's size only where an item changed: most
    // frames nothing on it moves, and on software renderers its many small draws cost more than
    // laying the finished layer over the picture.
    using PixelBox = view::PixelBox;
    struct UiEntry {
        view::ImageLook look;                  // for an image
        std::vector<view::UiStroke> strokes;   // its decoration, for an image
    };
    struct UiLayer {
        GLuint framebuffer = 0, texture = 0;
        GLuint shown = 0;  // a copy of `texture`, the one laid over (see drawUi)
        int width = 0, height = 0;
        bool valid = false;
        std::vector<UiEntry> entries;
        std::vector<view::LayerItem> items;
        std::vector<std::vector<view::LayerShape>> shapes;  // what each item colours, for laying the layer over
        std::vector<view::PixelBox> toShow;  // drawn into `texture` and not yet copied into `shown`
    };
    PixelBox coverOf(const engine::UiDrawItem& item, const UiEntry& entry);
    void shapesOf(const engine::UiDrawItem& item, const UiEntry& entry, const PixelBox& cover,
                  std::vector<view::LayerShape>& out) const;
    UiLayer uiLayer_;
    view::PanelFade panelFade_;
    std::vector<view::LayerItem> nextItems_;
    std::vector<unsigned char> tilesUsed_;   // the tiles the layer as last drawn colours
    std::vector<unsigned char> shownTiles_;  // the same for what `shown` holds
    std::vector<view::LayerShape> allShapes_;
    std::optional<PixelBox> limit_;  // while the layer is redrawn, only these pixels
    GLuint layerProgram_ = 0;
    GLint layerSize_ = -1, layerTexture_ = -1;
    PassTimes passes_;
    long hudPixelsRedrawn_ = 0;
    bool hudFrameBehind_ = false;
};

}  // namespace app::window
