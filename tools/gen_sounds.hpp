// gen_sounds: the game's 22 sounds as the generator makes them: file, length and peak bounds. The
// generator refuses to write a sound outside its bounds, and a test holds the shipped files to them.
#pragma once

#include <array>
#include <string_view>

namespace gen_sounds {

inline constexpr int RATE = 22050;  // samples per second of every file (16-bit mono)
inline constexpr float PEAK = 0.5f;  // every sound is scaled to this peak; voices are summed and clipped

struct Bounds {
    std::string_view file;
    int min_ms;  // length
    int max_ms;
};

// In the bank's loading order.
inline constexpr std::array<Bounds, 22> SOUNDS = {{
    {"hit1.wav", 70, 100},   {"hit2.wav", 70, 100},   {"hit3.wav", 70, 100},    {"hit4.wav", 70, 100},
    {"hit5.wav", 100, 140},  {"hit6.wav", 100, 140},  {"hit7.wav", 100, 140},   {"hit8.wav", 100, 140},
    {"hit9.wav", 100, 140},  {"hit10.wav", 140, 180}, {"hit11.wav", 140, 180},  {"hit12.wav", 140, 180},
    {"hit13.wav", 140, 180}, {"miss.wav", 130, 180},  {"coincollect.wav", 140, 200}, {"click.wav", 20, 40},
    {"brightsaber_swing.wav", 300, 400}, {"gun_shot.wav", 150, 250}, {"laser_shot.wav", 180, 260},
    {"potion_drink.wav", 400, 500}, {"grenade_explosion.wav", 700, 900}, {"bottle_break.wav", 350, 450},
}};

// The peak of a written file lies within this much of PEAK (16-bit rounding).
inline constexpr float PEAK_TOLERANCE = 0.001f;

}  // namespace gen_sounds
