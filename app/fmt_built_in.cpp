// The formatting library's compiled half, built into the headless program from the library's own
// headers, so the program needs neither that library's shared object nor, with the C++ runtime
// linked in, the runtime's: the loader then binds next to nothing at start-up. The code that
// formats is compiled exactly as elsewhere (the same headers, calling these functions).
#include <fmt/format-inl.h>

FMT_BEGIN_NAMESPACE
namespace detail {

template FMT_API auto dragonbox::to_decimal(float x) noexcept -> dragonbox::decimal_fp<float>;
template FMT_API auto dragonbox::to_decimal(double x) noexcept -> dragonbox::decimal_fp<double>;
template FMT_API auto thousands_sep_impl(locale_ref) -> thousands_sep_result<char>;
template FMT_API auto decimal_point_impl(locale_ref) -> char;

}  // namespace detail
FMT_END_NAMESPACE
