#pragma once
// The seeds and width with which the pack's data files are scrambled. The player, the sound
// player and cfxpack all take them from here: a file scrambled with any other value is noise.

#include <cstdint>

// Every scrambled file of the pack uses a 27-bit generator.
constexpr int32_t scramble_width = 27;

// Each movie file data.N has its own keystream.
constexpr int32_t movie_seed(int32_t movie_number) {
    return int32_t((uint32_t(movie_number) * 0x9E3779B1u) ^ 0x2C6F1D35u);
}

// The emblem picture compiled into the player.
constexpr int32_t emblem_seed = 0x0B1E5A7D;

// One seed for all ten sample banks datas.0 … datas.9.
constexpr int32_t bank_seed = 0x05A3C0F1;
