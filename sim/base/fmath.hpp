// fmath: the transcendental functions of the simulation (sin, cos, atan2, hypot, pow, exp, log,
// log1p), in double and in float. They are computed here with our own range reductions and
// polynomials, from additions, multiplications, divisions and square roots alone, so that every build
// of the game (the native one and the Windows one, with different C libraries) computes bit-identical
// worlds. The results are within a few ulps of the true values; the float forms compute in double and
// round once.
//
// Square roots, floor, round and the like stay with <cmath>: the standard fixes their results exactly.
#pragma once

namespace fmath {

double sin(double x);
double cos(double x);
double atan2(double y, double x);
double hypot(double x, double y);
double exp(double x);
double log(double x);
double log1p(double x);
// Powers with a whole-number exponent are computed by repeated squaring in double-double arithmetic
// and so come out correctly rounded in all but freak cases.
double pow(double x, double y);

float sin(float x);
float cos(float x);
float atan2(float y, float x);
float hypot(float x, float y);
float exp(float x);
float log(float x);
float log1p(float x);
float pow(float x, float y);

}  // namespace fmath
