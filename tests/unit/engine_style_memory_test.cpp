#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "platform/core/clock.h"
#include "player/engine/movie_styles.h"

// This program's allocations all go through here, so that one size can be made to fail.
namespace {
size_t failing_size = 0;

void* allocate(std::size_t size) noexcept {
    if (failing_size != 0 && size == failing_size) return nullptr;
    return std::malloc(size != 0 ? size : 1);
}
void* allocate_or_throw(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
    return allocate_or_throw(size);
}
void* operator new[](std::size_t size) {
    return allocate_or_throw(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

// A component the recipe cannot get memory for leaves its layer's slot empty: the recipe goes
// on, the layer draws no tiles and the scene still runs.
TEST(StyleMemory, AComponentThatCannotBeMadeLeavesItsSlotEmpty) {
    VirtualClock clock{5'000'000};
    clock.install();
    Scene scene;
    failing_size = sizeof(ColourMapComponent);
    EXPECT_NO_THROW(build_style_scene(scene, 7));  // its last layer is the colour rain
    failing_size = 0;
    int layers = 0;
    for (const auto& layer : scene.layers)
        layers += layer != nullptr;
    ASSERT_EQ(layers, 4);
    EXPECT_EQ(scene.layers[3]->leading_components(), 0);
    EXPECT_EQ(scene.layers[2]->leading_components(), 1) << "the moves were made";
    Picture source(80, 60, 0x336699);
    scene.bind_and_renew(&source, 0, true);
    clock.advance_ms(40);
    EXPECT_TRUE(scene.update());
    EXPECT_EQ(scene.output->width, 800);
}
