// The over rule: the fast `over` gives exactly the pixels of the rule as it reads (`over_plain`).
#include "app/assets/blend.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

namespace {

using Px = std::array<std::uint8_t, 4>;

Px fast(Px dst, Px src) {
    blend::over(dst.data(), src[0], src[1], src[2], src[3]);
    return dst;
}

Px plain(Px dst, Px src) {
    blend::over_plain(dst.data(), src[0], src[1], src[2], src[3]);
    return dst;
}

TEST(Blend, TheReciprocalTableDividesExactlyForEveryNumeratorOfTheRule) {
    for (std::uint32_t d = 1; d < 256; ++d)
        for (std::uint32_t n = 0; n <= 2 * 255 * 255; ++n)
            if (blend::divide(n, d) != n / d) FAIL() << n << " / " << d << " gave " << blend::divide(n, d);
}

TEST(Blend, OverEqualsThePlainRuleForEveryAlphaPairAndEdgeChannels) {
    // Every source alpha over every destination alpha, with channels at the ends of their range and in
    // the middle (a channel of the result depends only on its own two channels and the two alphas).
    constexpr std::array<std::uint8_t, 8> CH = {0, 1, 2, 127, 128, 200, 254, 255};
    for (int a = 0; a < 256; ++a)
        for (int under_a = 0; under_a < 256; ++under_a)
            for (const std::uint8_t s : CH)
                for (const std::uint8_t u : CH) {
                    const Px dst = {u, static_cast<std::uint8_t>(255 - u), s, static_cast<std::uint8_t>(under_a)};
                    const Px src = {s, u, static_cast<std::uint8_t>(255 - s), static_cast<std::uint8_t>(a)};
                    if (fast(dst, src) != plain(dst, src))
                        FAIL() << "src alpha " << a << " over alpha " << under_a << ", channels " << int(s) << "/"
                               << int(u);
                }
}

TEST(Blend, OverEqualsThePlainRuleOnRandomPixels) {
    std::mt19937 rng(46);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 2'000'000; ++i) {
        Px dst, src;
        for (auto& c : dst) c = static_cast<std::uint8_t>(byte(rng));
        for (auto& c : src) c = static_cast<std::uint8_t>(byte(rng));
        ASSERT_EQ(fast(dst, src), plain(dst, src)) << "case " << i;
    }
}

}  // namespace
