// The shared toolkit library is made of the layers' archives alone; this
// unit is there because a library target needs one source of its own.
namespace {
[[maybe_unused]] constexpr int shared = 1;
}
