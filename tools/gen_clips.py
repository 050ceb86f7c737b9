#!/usr/bin/env python3
"""Writes assets/anim/clips.nota, the built-in animation clips.

    python3 tools/gen_clips.py               # writes assets/anim/clips.nota next to this script
    python3 tools/gen_clips.py OUT           # writes OUT instead
    python3 tools/gen_clips.py --show CLIP   # prints each key of a clip: lift, boots, strike, weapon tip
    python3 tools/gen_clips.py --no-lint     # writes without running the clip checks of the sheet tool

To look at the clips, build the `clip_sheet` tool and draw them (see tools/clip_sheet.cpp).

Index of this file:
  [SECTION] Tables: the clips in file order, the moves' frame data
  [SECTION] Geometry: the rig's kinematics and two-bone reaching
  [SECTION] Authoring: pose sketches and keys
  [SECTION] Stances
  [SECTION] Clips: ... (one section per family of clips)
  [SECTION] Checks and writing

How a clip is made: a function registered with `@clip(name, comment)` returns its keys. A key is made
by `k(frame, sketch, ...)` from a pose sketch written in world terms (torso lean, points for the fists and
feet to reach, world angles of limbs and of the held item, see `solve`), which the geometry turns into
the local angles of the file; `key(frame, angles, ...)` writes angles as given ("idle" and "jab").

Checks made before anything is written (a failure stops the script and names every clip at fault):
  * every key lists the 11 bones of BONES, in that order; squish factors lie in 0.9..1.1;
  * a clip's first key is at frame 0 and its keys are in ascending order;
  * a move clip's length is start-up + active + recovery, its last key is at that length and is the
    pose the move starts from;
  * a looped clip ends where it starts: its keys lie before its length (the wrap returns to key 0);
  * no bone turns more than 250 degrees between two keys (an accidental whole turn);
  * only the clips in LIFTS lift the body (`hip_dy` above 0), none sinks it, and only the spinning
    moves in SPINS turn it round;
  * then the checks measured on every frame as drawn, by the sheet tool (`clip_sheet --lint`, which
    must be built): elbows and knees bend the way they can; no boot or weapon end below the floor on
    the ground; the striking bone's end or the weapon's tip inside the hitbox on every frame that can
    hit; no joint or weapon tip jumping further than a stated distance from one frame to the next
    (moves that teleport aside); no two move clips closer than a stated mean angle. The limits are
    stated in sim/anim/clip_check.hpp.
  * and one drawn with the shipped art (app/dev/clip_outlines.hpp): no two moves whose outlines at game
    size, each holding the item it is made with, overlap by more than 0.85 on average over the same
    fractions of their strikes (start-up, active frames and the first half of the recovery); and no
    move made with an item, other than those made along the floor, whose item drawn at game size comes
    down onto the floor's last rows (a blade run down through the feet into the floor).
"""

import math
import os
import subprocess
import sys
import tempfile

# The bones every key lists, in the order a key's angles are given.
BONES = ["torso", "head", "arm_u_f", "arm_l_f", "arm_u_b", "arm_l_b",
         "leg_u_f", "leg_l_f", "leg_u_b", "leg_l_b", "hand_f"]

EASES = ("Linear", "In", "Out", "InOut", "Hold")

HEADER = """\
// Tavvik clips. Written by hand-tuned keys (world angles converted to local).
// Angles are degrees, relative to the parent bone; positive angles swing a limb forward (toward the opponent).
// torso: negative leans forward, positive leans back. head: negative tips the chin forward and down.
// arm_u_f, arm_u_b (upper arms): 0 hangs down, 90 points forward, 180 up.
// arm_l_f, arm_l_b (forearms, the elbow): 0 straight, positive bends.
// leg_u_f, leg_u_b (thighs): 0 straight down, positive lifts the knee forward.
// leg_l_f, leg_l_b (shins, the knee): negative bends. hand_f is the front hand, a child of arm_l_f.
// A bone that a key does not list sits at its rest angle. Angles are never wrapped: a key at 720 after a
// key at 0 turns the bone twice on the way.
// Every key is a full pose: it lists all 11 bones above.
// The lowest boot always stands on the floor while the fighter is on the ground.
// Attack clips run on the move's frame counter: frame 0 is the first startup frame.
"""

# ---------------------------------------------------------------------------------------------------
# [SECTION] Tables

# Every clip in file order: (name, length in frames, looped).
CLIPS = [
    ("idle", 64, True), ("guard", 24, True), ("walk", 24, True), ("walk_guard", 24, True),
    ("run", 16, True), ("jumpsquat", 3, False), ("jump", 14, False), ("double_jump", 14, False),
    ("fall", 16, False), ("land", 6, False), ("jab", 16, False), ("cross", 22, False),
    ("overhand", 30, False), ("uppercut", 35, False), ("front_kick", 25, False), ("knee", 21, False),
    ("sweep", 30, False), ("roundhouse", 34, False), ("air_kick", 23, False), ("back_fist", 19, False),
    ("elbow", 21, False), ("body_hook", 23, False), ("low_kick", 25, False), ("axe_kick", 35, False),
    ("spin_kick", 36, False), ("jump_knee", 27, False), ("flurry", 32, False), ("rush_punch", 32, False),
    ("tornado", 35, False), ("rising_upper", 37, False), ("dive_kick", 34, False), ("dash_kick", 34, False),
    ("mach_punch", 35, False), ("ki_blast", 31, False), ("ki_volley", 38, False), ("ki_beam", 56, False),
    ("charge_fist", 42, False), ("vanish", 32, False), ("aura_burst", 33, False), ("ki_bomb", 45, False),
    ("block", 8, False), ("dodge_back", 20, False), ("dodge_fwd", 20, False), ("hit_high", 18, False),
    ("hit_body", 18, False), ("hit_low", 22, False), ("hit_launch", 24, False), ("dead", 8, True),
    ("tumble", 18, False), ("getup", 32, False),
    ("guard_sword", 24, True), ("walk_guard_sword", 24, True),
    ("guard_saber", 24, True), ("walk_guard_saber", 24, True),
    ("guard_pistol", 24, True), ("walk_guard_pistol", 24, True),
    ("guard_rifle", 24, True), ("walk_guard_rifle", 24, True),
    ("guard_throw", 24, True), ("walk_guard_throw", 24, True),
    ("guard_knife", 24, True), ("walk_guard_knife", 24, True),
    ("guard_chucks", 24, True), ("walk_guard_chucks", 24, True),
    ("sword_slash", 24, False), ("sword_backhand", 23, False), ("sword_rise", 28, False),
    ("sword_chop", 29, False), ("sword_thrust", 27, False), ("sword_sweep", 25, False),
    ("sword_spin", 32, False), ("saber_whirl", 33, False), ("saber_double_spin", 43, False),
    ("saber_jump_spin", 39, False), ("magic_wave", 27, False), ("knife_jab", 15, False),
    ("knife_slash", 16, False), ("knife_hook", 16, False), ("knife_stab", 19, False),
    ("nun_whip", 13, False), ("nun_spin", 15, False), ("nun_sweep", 15, False), ("nun_smash", 14, False),
    ("stone_throw", 24, False), ("pistol_shot", 22, False), ("rifle_blast", 30, False),
    ("laser_bolt", 26, False), ("hop_back", 21, False), ("nose_whip", 33, False),
    ("guard_axe", 24, True), ("walk_guard_axe", 24, True),
    ("guard_pole", 24, True), ("walk_guard_pole", 24, True),
    ("guard_twin", 24, True), ("walk_guard_twin", 24, True),
    ("guard_spear", 24, True), ("walk_guard_spear", 24, True),
    ("pole_jab", 18, False), ("pole_butt", 20, False), ("pole_swing", 30, False), ("pole_lunge", 30, False),
    ("axe_swing", 26, False), ("axe_hook", 26, False), ("axe_cleave", 32, False), ("axe_whirl", 36, False),
    ("twin_slash", 19, False), ("twin_reverse", 20, False), ("twin_cyclone", 36, False),
    ("twin_twirl", 28, False), ("spear_jab", 17, False), ("spear_stab", 20, False),
    ("spear_thrust", 24, False), ("spear_lunge", 28, False), ("spear_throw", 25, False),
    ("halberd_swing", 32, False), ("zwei_slash", 38, False), ("zwei_backhand", 36, False),
    ("zwei_cleave", 50, False), ("zwei_spin", 52, False), ("zwei_half_jab", 17, False),
    ("zwei_half_stab", 20, False), ("zwei_half_thrust", 26, False),
]

# Frame data of every move in id order: (member name, start-up, active, recovery, striking bone,
# hitbox (x, y, w, h), hit class).
MOVES = [
    ("Jab", 4, 2, 10, "arm_l_b", (5, 18, 8.5, 7), "High"),
    ("Cross", 6, 3, 13, "arm_l_f", (5, 16, 9.5, 8), "High"),
    ("Heavy", 10, 3, 17, "arm_l_b", (4, 18, 10.5, 9), "High"),
    ("Special", 9, 4, 22, "arm_l_b", (2, 20.5, 8.5, 10.5), "Launch"),
    ("AirKick", 5, 6, 12, "leg_l_b", (6, 1, 9.5, 8), "Body"),
    ("FrontKick", 7, 3, 15, "leg_l_b", (8, 8, 10.5, 7), "Body"),
    ("Knee", 5, 3, 13, "leg_u_b", (2, 12, 7.5, 7), "Body"),
    ("Sweep", 8, 4, 18, "leg_l_b", (6, -1, 11.5, 6), "Low"),
    ("Roundhouse", 11, 3, 20, "leg_l_f", (4, 16, 8.5, 8), "High"),
    ("BackFist", 5, 2, 12, "arm_l_b", (5, 19, 8.5, 7), "High"),
    ("Elbow", 5, 3, 13, "arm_u_f", (3, 19, 6.5, 7), "High"),
    ("BodyHook", 6, 3, 14, "arm_l_f", (4, 12, 8, 7.5), "Body"),
    ("LowKick", 7, 3, 15, "leg_l_f", (6, 4, 9.5, 6), "Low"),
    ("AxeKick", 12, 3, 20, "leg_l_b", (6, 15, 10.5, 8.5), "High"),
    ("SpinKick", 13, 3, 20, "leg_l_b", (6, 6, 10, 8), "Body"),
    ("JumpKnee", 8, 3, 16, "leg_u_b", (3, 16, 7.5, 8), "Launch"),
    ("Flurry", 6, 12, 14, "arm_l_b", (5, 16, 8.5, 9), "High"),
    ("RushPunch", 10, 4, 18, "arm_l_f", (6, 17, 11.5, 8), "High"),
    ("Tornado", 8, 9, 18, "leg_l_b", (6, 10, 9.5, 8), "Body"),
    ("RisingUpper", 6, 9, 22, "arm_l_f", (2, 23, 7.5, 10), "Launch"),
    ("DiveKick", 12, 4, 18, "leg_l_b", (6, 7, 9, 9), "Low"),
    ("DashKick", 9, 5, 20, "leg_l_b", (7, 14, 10, 7), "Body"),
    ("MachPunch", 7, 12, 16, "arm_l_b", (5, 13, 8.5, 9.5), "High"),
    ("KiBlast", 8, 3, 20, "arm_l_f", (6, 15, 8, 7), "High"),
    ("KiVolley", 7, 13, 18, "arm_l_b", (6, 15, 8, 7), "High"),
    ("KiBeam", 16, 18, 22, "arm_l_f", (6, 12, 8, 7), "Body"),
    ("ChargeFist", 18, 4, 20, "arm_l_f", (6, 16, 11.5, 9), "High"),
    ("Vanish", 11, 3, 18, "arm_l_b", (4, 22, 10, 10), "High"),
    ("AuraBurst", 9, 4, 20, "arm_l_b", (-14, 0, 30, 30), "Launch"),
    ("SwordSlash", 6, 4, 14, "arm_l_f", (12, 14, 14, 21), "High"),
    ("SwordRise", 8, 3, 17, "arm_l_f", (8, 16, 17, 23), "Launch"),
    ("SwordChop", 10, 3, 16, "arm_l_f", (13, 13, 15, 20), "High"),
    ("SwordThrust", 7, 4, 16, "arm_l_f", (14, 17, 14, 5), "Body"),
    ("SwordSpin", 9, 5, 18, "arm_l_f", (14, 15, 13, 7), "High"),
    ("StoneThrow", 8, 2, 14, "arm_l_f", (8, 22, 3, 3), "High"),
    ("PistolShot", 6, 2, 14, "arm_l_f", (11, 22, 3, 2), "High"),
    ("RifleBlast", 8, 2, 20, "arm_l_f", (14, 20, 3, 2), "Body"),
    ("LaserBolt", 8, 2, 16, "arm_l_f", (15, 20, 4, 2), "Body"),
    ("KnifeJab", 4, 2, 9, "arm_l_f", (12, 17, 12, 8), "High"),
    ("KnifeSlash", 4, 2, 10, "arm_l_f", (10, 13, 13, 14), "High"),
    ("KnifeStab", 5, 2, 12, "arm_l_f", (14, 13, 12, 8), "Body"),
    ("NunWhip", 2, 3, 8, "arm_l_f", (10, 12, 12, 16), "High"),
    ("NunSpin", 2, 5, 8, "arm_l_f", (10, 12, 12, 16), "Body"),
    ("NunSmash", 2, 2, 10, "arm_l_f", (10, 10, 12, 18), "High"),
    ("SwordBackhand", 6, 3, 14, "arm_l_f", (12, 15, 15, 12), "High"),
    ("SwordSweep", 7, 3, 15, "arm_l_f", (11, 2, 20, 10), "Low"),
    ("KnifeHook", 4, 2, 10, "arm_l_f", (10, 13, 12, 12), "High"),
    ("NunSweep", 2, 4, 9, "arm_l_f", (10, 2, 12, 12), "Low"),
    ("SaberWhirl", 8, 9, 16, "arm_l_f", (6, 14, 20, 24), "High"),
    ("SaberDoubleSpin", 8, 17, 18, "arm_l_f", (6, 14, 20, 24), "High"),
    ("SaberJumpSpin", 10, 9, 20, "arm_l_f", (6, 14, 20, 30), "Launch"),
    ("MagicWave", 8, 3, 16, "arm_l_f", (14, 14, 6, 12), "Body"),
    ("HopBack", 3, 8, 10, "torso", (0, 0, 1, 1), "High"),
    ("NoseWhip", 9, 4, 20, "head", (9, 22, 34, 4), "High"),
    ("KiBomb", 20, 3, 22, "arm_l_f", (6, 14, 9, 9), "Launch"),
    ("PoleJab", 5, 2, 11, "arm_l_f", (12, 6, 14, 10), "High"),
    ("PoleButt", 5, 3, 12, "arm_l_f", (8, 4, 14, 22), "Launch"),
    ("PoleSwing", 10, 4, 16, "arm_l_f", (12, 2, 28, 38), "High"),
    ("PoleLunge", 10, 3, 17, "arm_l_f", (12, 7, 29, 10), "Body"),
    ("AxeSwing", 7, 4, 15, "arm_l_f", (11, 17, 14, 22), "High"),
    ("AxeHook", 7, 3, 16, "arm_l_f", (5, 14, 16, 26), "Launch"),
    ("AxeCleave", 11, 3, 18, "arm_l_f", (12, 15, 15, 22), "High"),
    ("AxeWhirl", 10, 6, 20, "arm_l_f", (-24, 19, 48, 10), "High"),
    ("TwinSlash", 5, 3, 11, "arm_l_f", (12, 10, 15, 24), "High"),
    ("TwinReverse", 5, 3, 12, "arm_l_f", (10, 15, 14, 10), "High"),
    ("TwinTwirl", 6, 9, 13, "arm_l_f", (12, 6, 16, 28), "High"),
    ("TwinCyclone", 6, 16, 14, "arm_l_f", (-26, 2, 53, 41), "High"),
    ("SpearJab", 5, 2, 10, "arm_l_f", (12, 16, 22, 10), "High"),
    ("SpearStab", 6, 2, 12, "arm_l_f", (12, 14, 23, 10), "Body"),
    ("SpearThrust", 7, 3, 14, "arm_l_f", (12, 13, 24, 10), "Body"),
    ("SpearLunge", 9, 3, 16, "arm_l_f", (12, 13, 24, 10), "Body"),
    ("SpearThrow", 9, 2, 14, "arm_l_f", (8, 22, 3, 3), "Body"),
    ("HalberdSwing", 11, 4, 17, "arm_l_f", (12, 2, 28, 38), "High"),
    ("ZweiSlash", 14, 4, 20, "arm_l_f", (12, 14, 24, 36), "High"),
    ("ZweiBackhand", 13, 4, 19, "arm_l_f", (4, 16, 25, 36), "Launch"),
    ("ZweiCleave", 20, 4, 26, "arm_l_f", (14, 12, 24, 34), "High"),
    ("ZweiSpin", 18, 6, 28, "arm_l_f", (-37, 12, 74, 22), "High"),
    ("ZweiHalfJab", 5, 2, 10, "arm_l_f", (12, 16, 20, 10), "High"),
    ("ZweiHalfStab", 6, 2, 12, "arm_l_f", (12, 14, 21, 10), "Body"),
    ("ZweiHalfThrust", 8, 3, 15, "arm_l_f", (12, 13, 22, 10), "Body"),
]

# Moves whose clip name is not their member name in lower snake case.
CLIP_OF = {"Heavy": "overhand", "Special": "uppercut"}


def clip_name(member):
    if member in CLIP_OF:
        return CLIP_OF[member]
    out = ""
    for i, ch in enumerate(member):
        if ch.isupper() and i > 0:
            out += "_"
        out += ch.lower()
    return out


MOVE_OF_CLIP = {clip_name(m[0]): m for m in MOVES}


# ---------------------------------------------------------------------------------------------------
# [SECTION] Geometry: the rig's kinematics and two-bone reaching
#
# The same kinematics as the game's, on the built-in rig: rig frame x forward, y down, origin at the
# hip centre; a bone at world angle a hanging down by L points along (L sin a, L cos a); the torso and
# the head point up from their joints. Offsets of joints on a squished parent shrink along their main
# axis. The poses below are written in world angles or as points to reach; `solve` turns them into the
# local angles of the file.

TORSO_LEN, HEAD_LEN, UPPER_ARM, FOREARM, THIGH, SHIN = 11.0, 10.0, 4.0, 6.0, 5.0, 9.0
NECK, SHOULDER, HIP_REAR, HIP_LEAD = (0.0, -9.0), (-2.0, -8.0), (-1.0, 0.0), (2.0, 0.0)


def rot(deg, v):
    r = math.radians(deg)
    c, s = math.cos(r), math.sin(r)
    return (v[0] * c + v[1] * s, v[1] * c - v[0] * s)


def plus(a, b):
    return (a[0] + b[0], a[1] + b[1])


def scaled(d, s):
    return (d[0] * s, d[1]) if abs(d[0]) > abs(d[1]) else (d[0], d[1] * s)


def segments(angles, squish=None):
    """Bone -> (joint, end) in the rig frame for local `angles` (a dict) and squish factors."""
    sq = squish or {}
    s = lambda b: sq.get(b, 1.0)
    a = lambda b: angles.get(b, 0.0)
    t = a("torso")
    out = {"torso": ((0.0, 0.0), rot(t, (0.0, -TORSO_LEN * s("torso"))))}
    neck = rot(t, scaled(NECK, s("torso")))
    out["head"] = (neck, plus(neck, rot(t + a("head"), (0.0, -HEAD_LEN * s("head")))))
    shoulder = rot(t, scaled(SHOULDER, s("torso")))
    for side, hip in (("b", HIP_LEAD), ("f", HIP_REAR)):
        u = t + a("arm_u_" + side)
        f = u + a("arm_l_" + side)
        elbow = plus(shoulder, rot(u, (0.0, UPPER_ARM * s("arm_u_" + side))))
        out["arm_u_" + side] = (shoulder, elbow)
        out["arm_l_" + side] = (elbow, plus(elbow, rot(f, (0.0, FOREARM * s("arm_l_" + side)))))
        joint = rot(t, scaled(hip, s("torso")))
        th = t + a("leg_u_" + side)
        sh = th + a("leg_l_" + side)
        knee = plus(joint, rot(th, (0.0, THIGH * s("leg_u_" + side))))
        out["leg_u_" + side] = (joint, knee)
        out["leg_l_" + side] = (knee, plus(knee, rot(sh, (0.0, SHIN * s("leg_l_" + side)))))
    return out


def reach_two(joint, target, first, second, bend_sign):
    """World angles of a two-bone limb from `joint` whose end reaches toward `target` (as far as it
    can): the upper bone `first` long, the lower `second`; the lower bone bends to the positive side
    (elbows, bend_sign +1) or the negative side (knees, -1)."""
    dx, dy = target[0] - joint[0], target[1] - joint[1]
    d = math.hypot(dx, dy)
    if d < 0.3 * (first + second):
        raise ValueError(f"a point {d:.1f} from its joint folds the limb double: {target}")
    d = min(max(d, abs(first - second) + 1e-3), first + second - 1e-6)
    phi = math.degrees(math.atan2(dx, dy))
    alpha = math.degrees(math.acos(max(-1.0, min(1.0, (first ** 2 + d ** 2 - second ** 2) / (2 * first * d)))))
    inner = math.degrees(math.acos(max(-1.0, min(1.0, (first ** 2 + second ** 2 - d ** 2) / (2 * first * second)))))
    upper = phi - bend_sign * alpha
    return upper, upper + bend_sign * (180.0 - inner)


# ---------------------------------------------------------------------------------------------------
# [SECTION] Authoring: pose sketches and keys
#
# A pose sketch is a dict in world terms, read by `solve`:
#   t   torso angle (negative leans forward)          hl / hw  head angle, local / world
#   hip height of the hip centre above the floor, for the points below
#   rf, lf   rear (front-layer) and lead (back-layer) foot: a point (x forward, z up from the floor)
#   rl, ll   ... or the world angles (thigh, shin) of that leg
#   rh, lh   rear and lead fist: a point (x, z) to reach
#   ra, la   ... or the world angles (upper arm, forearm) of that arm
#   w / hf   the held item's world angle (90 forward, 180 up) / the hand's local angle
#   sq       squish factors by bone
#   exact    the local angles to write for the sketch as it stands (a stance given by its angles)
# The lead limbs are the back-layer copies (`_b`), toward the opponent; the rear limbs the front layer.

ALTERNATIVES = [("rh", "ra"), ("lh", "la"), ("rf", "rl"), ("lf", "ll"), ("w", "hf"), ("hl", "hw")]
FIST = -40.0  # the hand's local angle while the hand makes a fist (as in "jab")


def P(base, **over):
    """A copy of the sketch `base` with fields replaced; giving one of a pair of alternatives (a point to
    reach or the angles) drops the other. The copy loses the base's `exact` angles when anything changes."""
    out = dict(base)
    if over:
        out.pop("exact", None)
    for name, value in over.items():
        for a, b in ALTERNATIVES:
            if name == a:
                out.pop(b, None)
            if name == b:
                out.pop(a, None)
        if value is None:
            out.pop(name, None)
        else:
            out[name] = value
    return out


def shifted(sketch, d):
    """The sketch with every angle it gives turned by `d` degrees: the same pose, `d` further round."""
    out = dict(sketch)
    for name in ("t", "hw", "w"):
        if name in out:
            out[name] = out[name] + d
    for name in ("ra", "la", "rl", "ll"):
        if name in out:
            out[name] = tuple(a + d for a in out[name])
    return out


def solve(sketch, prev=None):
    """The world angles of a pose sketch: torso, head, rear arm (upper, fore), lead arm, rear leg (thigh,
    shin), lead leg, and the held item (or None when the sketch gives the hand's local angle), plus the
    squish pairs. Angles the sketch gives are taken as written; those found by reaching for a point are
    moved by whole turns to lie near the same angles of `prev` (the key before), so that a limb never
    turns the long way round between two keys."""
    t = sketch.get("t", 0.0)
    sq = dict(sketch.get("sq", {}))
    st = sq.get("torso", 1.0)
    hip = sketch.get("hip", 13.7)
    on_rig = lambda p: (p[0], hip - p[1])

    def near(pair, slot, cost=None):
        # A limb found by reaching may turn whole turns either way; it takes the way that keeps its
        # upper bone within the body's reach (arms -120..220 from the torso, legs -120..200) and, of
        # those, turns least from the key before (also counting the wrist when `cost` says so). The
        # bend stays as reached (elbows 0..180, knees -180..0).
        bend = pair[1] - pair[0]
        lo, hi = (-120, 220) if slot.startswith("arm") else (-120, 200)
        ways = [pair[0] + 360 * n for n in range(-3, 4)]
        inside = [u for u in ways if lo <= u - t <= hi] or ways
        if prev is None:
            upper = min(inside, key=lambda u: abs(u - t))
        else:
            upper = min(inside, key=lambda u: abs(u - prev[slot][0]) + (cost(u) if cost else 0))
        return (upper, upper + bend)

    head = sketch["hw"] if "hw" in sketch else t + sketch.get("hl", 4.0)
    shoulder = rot(t, scaled(SHOULDER, st))
    world = {"torso": t, "head": head}
    for side, point, angles in (("f", "rh", "ra"), ("b", "lh", "la")):
        slot = "arm_" + side
        if angles in sketch:
            world[slot] = tuple(sketch[angles])
        elif point in sketch:
            pair = reach_two(shoulder, on_rig(sketch[point]), UPPER_ARM * sq.get("arm_u_" + side, 1.0),
                             FOREARM * sq.get("arm_l_" + side, 1.0), +1)
            cost = None
            if side == "f" and "w" in sketch and prev is not None and prev["item"] is not None:
                # The hand holds the weapon: the wrist's turn counts too.
                wrist = prev["item"] - prev["arm_f"][1]
                cost = lambda u, bend=pair[1] - pair[0]: abs(sketch["w"] - u - bend - wrist)
            world[slot] = near(pair, slot, cost)
        else:
            raise ValueError(f"sketch without {point} or {angles}: {sketch}")
    for side, point, angles, hip_at in (("f", "rf", "rl", HIP_REAR), ("b", "lf", "ll", HIP_LEAD)):
        slot = "leg_" + side
        if angles in sketch:
            world[slot] = tuple(sketch[angles])
        elif point in sketch:
            joint = rot(t, scaled(hip_at, st))
            world[slot] = near(reach_two(joint, on_rig(sketch[point]), THIGH * sq.get("leg_u_" + side, 1.0),
                                         SHIN * sq.get("leg_l_" + side, 1.0), -1), slot)
        else:
            raise ValueError(f"sketch without {point} or {angles}: {sketch}")
    world["item"] = sketch.get("w")
    squish = sorted(sq.items(), key=lambda kv: BONES.index(kv[0]) if kv[0] in BONES else 99)
    return world, squish


def local_angles(world, sketch):
    """The 11 local angles, in the order of BONES, of the world angles `solve` found."""
    t = world["torso"]
    (uf, ff), (ub, fb) = world["arm_f"], world["arm_b"]
    (tf, sf), (tb, sb) = world["leg_f"], world["leg_b"]
    hand = world["item"] - ff if world["item"] is not None else sketch.get("hf", FIST)
    return [t, world["head"] - t, uf - t, ff - uf, ub - t, fb - ub, tf - t, sf - tf, tb - t, sb - tb, hand]


def k(frame, sketch, ease=None, dy=0.0, turn=False, fresh=False):
    """A key at `frame` posed by the sketch; `dy` lifts the body. A `fresh` key does not follow the key
    before it when it reaches for points (see `solve`): after a key that ends a whole turn with ease
    Hold, it shows the same pose with the turn taken back, so that the next clip does not blend the
    turn back."""
    return {"frame": frame, "sketch": sketch, "ease": ease, "hip_dy": dy, "turn": turn, "fresh": fresh}


def key(frame, angles, hip_dy=0.0, squish=None, ease=None, turn=False):
    """A key given by its 11 local angles, as written."""
    return {"frame": frame, "angles": list(angles), "hip_dy": hip_dy, "squish": squish or [],
            "ease": ease, "turn": turn}


def wrap_near(value, near):
    """`value` moved by whole turns to lie within half a turn of `near`."""
    return value - 360.0 * round((value - near) / 360.0)


def realise(keys):
    """Keys with their local angles, rounded to 0.1 degree."""
    out = []
    prev = None
    for kk in keys:
        if "angles" in kk:
            out.append(kk)
            prev = None
            continue
        try:
            world, squish = solve(kk["sketch"], None if kk["fresh"] else prev)
        except ValueError as e:
            raise ValueError(f"key at {kk['frame']}: {e}") from None
        prev = world
        angles = kk["sketch"].get("exact") or local_angles(world, kk["sketch"])
        out.append({"frame": kk["frame"], "angles": [round(a, 1) + 0.0 for a in angles],
                    "hip_dy": round(kk["hip_dy"], 2), "squish": [(b, round(v, 3)) for b, v in squish],
                    "ease": kk["ease"], "turn": kk["turn"]})
    return out


class Frames:
    """A move's frame data: start-up s, active a, recovery r; e = s + a ends the active frames; L is
    the clip's length."""

    def __init__(self, member, s, a, r, bone, box, hit_class):
        self.member, self.s, self.a, self.r, self.bone = member, s, a, r, bone
        self.box, self.hit_class = box, hit_class
        self.e = s + a
        self.L = s + a + r


AUTHORED = {}


def clip(name, note):
    """Registers the function that authors a clip, with the comment written above it."""
    def register(fn):
        AUTHORED[name] = (fn, note)
        return fn
    return register


# ---------------------------------------------------------------------------------------------------
# [SECTION] Stances
#
# Points are (x forward of the hip centre, z up from the floor). A stance fixes the hip height and the
# feet; the upper bodies below fix the torso, the fists and the held item.

def fixed(sketch):
    """The sketch with its own angles as `exact`: keys posed by it write the same angles wherever they stand
    in a clip, so that a move ends exactly in the stance it starts from."""
    world, _ = solve(sketch)
    return dict(sketch, exact=[round(a, 1) + 0.0 for a in local_angles(world, sketch)])


# The first key of "jab": both forearms slant up across the chest to fists under the chin. The jab starts
# and ends there; drawn, its forearms cross and its fists sit on the jaw.
JAB_REST = [-10, 4, 46, 102, 65, 73, 0, -24, 40, -30, -40]
# The bare-hand guard, the stance every other bare-hand move starts from and ends in: the jab's legs, the
# body leaning into the foe, both fists up at the chin. The rear fist sits just below and before the chin,
# clear of the jaw's outline so that it reads as a fist and not as a hand at the mouth; its elbow is at the
# chest, so that the arm is not folded as a V against the ribs. The lead fist is a little further out at
# the same height, beside the rear one and visible ahead of it: held lower or bent back over the chest the
# forearms read as crossed. The short forearm cannot stand upright with its fist before the chin (it
# would end at the neck), so it slants up and forward. The head is up.
GUARD = fixed(dict(t=-12, hl=10, hip=13.68, rf=(-6.89, 1.47), lf=(4.47, 0.0), rh=(7.3, 23.4), lh=(9.0, 22.4),
                   hf=FIST))
# The idle stance: the first key of "idle".
STANCE = [-2, 2, -12, 10, 10, 14, -7, -5, 12, -8, 75]
RELAXED = dict(t=-2, hl=2, hip=13.99, rf=(-3.96, 0.35), lf=(3.18, 0.0), ra=(-14.0, -4.0), la=(8.0, 22.0),
               hf=75, exact=STANCE)

# Legs of the armed stances: a little wider and lower than the bare-hand guard, both feet flat.
ARMED_LEGS = dict(hip=13.2, rf=(-6.2, 0.3), lf=(5.0, 0.0))


def haft(rear, w, d):
    """The point `d` along a held item from the rear fist `rear` when the item points at world angle `w`:
    where the lead hand takes hold of a long weapon."""
    r = math.radians(w)
    return (rear[0] + d * math.sin(r), rear[1] - d * math.cos(r))


# How each weapon is held on guard: the upper body over ARMED_LEGS.
def armed(t, rear, w, lead, hl=4.0):
    return dict(ARMED_LEGS, t=t, hl=hl, rh=rear, w=w, lh=lead)


SWORD = armed(-8, (4.5, 18.0), 140, (7.5, 21.5))                        # blade up and forward, free fist up
SABER = armed(-6, (3.5, 17.0), 165, haft((3.5, 17.0), 165, 2.2))        # both hands on the hilt, blade upright
PISTOL = armed(-6, (6.5, 20.0), 90, (6.0, 19.0))                        # held level, the lead hand under it
RIFLE = armed(-4, (1.8, 19.5), 92, haft((1.8, 19.5), 92, 6.5))          # stock at the shoulder, hand on the barrel
# The stone cocked up behind the shoulder, clear of the head; the lead arm points forward and down, nearly
# straight, its fist out before the chest two pixels under the chin (drawn bent and higher, the forearm
# ended at the jaw and read as a beard; raised to the shoulder, the short arm still ends there).
THROW = P(armed(-4, (-7.5, 29.0), 180, (8.0, 22.5), hl=2), la=(61.0, 71.0))
KNIFE = armed(-12, (5.5, 17.0), 100, (6.5, 23.0))                       # blade low and forward, free fist high
# The fist out before the chest, the stick down and forward, the free one hanging clear; the free fist
# guards the ribs below the near forearm (at the chin it read as a beard).
CHUCKS = P(armed(-8, (8.0, 18.0), 80, (6.0, 24.5)), la=(22.0, 72.0))
POLE = armed(-6, (1.0, 17.0), 105, haft((1.0, 17.0), 105, 6.0))        # held across the body, end forward
AXE = armed(-6, (2.0, 17.0), 150, haft((2.0, 17.0), 150, 4.5))          # haft slanted up, head high
TWIN = armed(-6, (4.0, 17.5), 100, haft((4.0, 17.5), 100, 1.8))         # double blade level at the waist
SPEAR = armed(-8, (0.5, 16.5), 94, haft((0.5, 16.5), 94, 7.5))          # point forward at chest height


SWORD, SABER, PISTOL, RIFLE, THROW, KNIFE, CHUCKS, POLE, AXE, TWIN, SPEAR = map(
    fixed, (SWORD, SABER, PISTOL, RIFLE, THROW, KNIFE, CHUCKS, POLE, AXE, TWIN, SPEAR))

UPPER_BODIES = {"": GUARD, "_sword": SWORD, "_saber": SABER, "_pistol": PISTOL, "_rifle": RIFLE,
                "_throw": THROW, "_knife": KNIFE, "_chucks": CHUCKS, "_pole": POLE, "_axe": AXE,
                "_twin": TWIN, "_spear": SPEAR}


def upper(sketch):
    """The upper-body fields of a sketch (torso, head, arms, hand)."""
    return {n: v for n, v in sketch.items() if n in ("t", "hl", "hw", "rh", "ra", "lh", "la", "w", "hf")}


# ---------------------------------------------------------------------------------------------------
# [SECTION] Clips: standing, walking, running

@clip("idle", "idle: breathing stance, the chest sinks and rises over 64 frames")
def _(m):
    return [
        k(0, RELAXED),
        key(32, [-4, 2, -7, 11, 15, 15, -3, -11, 16, -14, 75]),
    ]


def guard_loop(sketch, bob=0.5):
    """A guard held over 24 frames: the knees give a little at frame 12 and the fists follow."""
    low = P(sketch, hip=sketch["hip"] - bob, t=sketch["t"] - 1.5)
    for hand in ("rh", "lh"):
        if hand in low:
            low[hand] = (low[hand][0], low[hand][1] - bob * 0.8)
    return [k(0, sketch), k(12, low)]


for _suffix, _spec in UPPER_BODIES.items():
    _what = {"": "fists up", "_sword": "sword up and forward", "_saber": "saber upright in both hands",
             "_pistol": "pistol aimed", "_rifle": "rifle shouldered", "_throw": "stone cocked up behind the shoulder",
             "_knife": "knife low and forward", "_chucks": "chucks held out before the chest, the free stick hanging", "_pole": "pole across the body",
             "_axe": "axe slanted up", "_twin": "double blade level", "_spear": "point forward"}[_suffix]
    clip("guard" + _suffix, f"guard{_suffix}: bouncing on the knees, {_what}")(
        lambda m, s=_spec: guard_loop(s))

# The walk: 24 frames for about 16.5 pixels (the walk clip runs at 1.45 frames per pixel). Each foot is
# planted for 65 % of the cycle, 15.6 frames in which the body moves 10.8 pixels, and travels back 10.8
# units under its hip meanwhile, from 5.4 in front of it to 5.4 behind: a planted foot stays where it
# landed, and the legs open to a stride of about 11 units at each plant. Both feet are down for 15 % of
# the cycle after each plant. Each foot keeps to its own hip, so that both steps open the legs alike. The
# lead leg lands nearly straight, the rear heel comes up just before it leaves, the swinging foot lifts
# clear in the middle. The hips ride lowest when both feet are down and highest as the body passes over
# the planted foot. Keys every 3 frames, eased linearly.
WALK_HIP = 13.4
WALK_STANCE = 0.65
WALK_FRONT, WALK_BACK = 5.4, -5.4


def walk_feet(frame):
    """(rear foot, lead foot) of the walk at `frame`: the lead foot plants at frame 0, the rear at 12."""
    travel = WALK_FRONT - WALK_BACK

    def foot(phase, hip_x):  # phase 0: planting in front
        if phase < WALK_STANCE:  # planted, the heel rising over the last eighth
            u = phase / WALK_STANCE
            return (hip_x + WALK_FRONT - travel * u, 0.0 if u < 0.8 else 2.0 * (u - 0.8) / 0.2)
        u = (phase - WALK_STANCE) / (1.0 - WALK_STANCE)  # swinging forward, lifted in the middle
        return (hip_x + WALK_BACK + travel * u, 1.2 * (1.0 - u) ** 2 + 2.2 * math.sin(math.pi * u))
    return foot(((frame + 12) % 24) / 24.0, HIP_REAR[0]), foot((frame % 24) / 24.0, HIP_LEAD[0])


def swung_arm(a):
    """(upper arm, forearm) world angles of an arm swung `a` degrees forward: the arm hangs at the side,
    the elbow a little bent, and bends a little more as it comes forward (the forearm stays well below
    level, clear of the belly)."""
    return (a, a + 6 + 0.35 * max(a, 0.0))


def walk_keys(body, swing, hip=WALK_HIP):
    """A walk cycle with the upper body `body`; `swing` is how far the arms swing (0 holds them); `hip`
    the height of the hips between the bobs."""
    out = []
    for f in range(0, 24, 3):
        rear, lead = walk_feet(f)
        bob = -0.2 * math.cos(4 * math.pi * f / 24)  # lowest at the plants, highest over the planted foot
        sketch = P(body, hip=hip + bob, rf=rear, lf=lead)
        if swing:
            a = swing * math.cos(2 * math.pi * f / 24)  # the lead arm swings against the lead leg
            sketch = P(sketch, la=swung_arm(-a), ra=swung_arm(a))
        out.append(k(f, sketch, ease="Linear"))
    return out


@clip("walk", "walk: long strides, the legs take turns, the lead leg lands straight and the rear heel lifts, the hips bob, the arms swing against the legs")
def _(m):
    return walk_keys(dict(t=-5, hl=3, hf=75, ra=(0, 0), la=(0, 0)), 34, hip=12.9)


for _suffix, _spec in UPPER_BODIES.items():
    clip("walk_guard" + _suffix, f"walk_guard{_suffix}: the walk's legs under the guard{_suffix} upper body")(
        lambda m, s=_spec: walk_keys(upper(s), 0))


def pumped_arm(a):
    """(upper arm, forearm) world angles of a running arm swung `a` degrees forward: swung back, the elbow
    comes up behind the back, the fist by the hip; forward the elbow bends to a right angle and the fist
    comes up to the chin; passing the body the elbow opens, the fist low by the hip."""
    return (a, a + 62 + 0.55 * abs(a) + 0.1 * a)


# The run: 16 frames for about 25.8 pixels (the run clip runs at 0.62 frames per pixel), a stride of 12.9
# pixels. Each foot is down for 6 of the 16 frames, in which the body moves 9.7 pixels: it lands 4.6
# units in front of its hip and travels back under it at the body's pace to 5.1 behind, so that a
# planted foot stays where it landed; the body passes over it on a bent knee and it pushes off on the toe
# with the leg straight out behind, while the other knee comes through, the heel tucked, and drives
# forward and up. Then both feet are off the floor for two frames: the rear foot folds up behind, the
# front leg reaches down for the next landing. The body leans into the run; the arms pump against the
# legs, swinging well back behind the body and up to the chin. Per half of the cycle: (frame, stance
# foot as a point from its own hip (x) and the floor (z), or the leg's world angles once it has left the
# floor, swing leg's world angles (thigh, shin), the hips' height, the lift above the floor).
RUN_PLANTED = 6.0                    # frames a foot is down, of the 8 of a half cycle
RUN_LAND, RUN_PACE = 4.6, 1.0 / 0.62  # where it lands ahead of its hip; the body's units per frame
RUN_HALF = [
    (0.0, (RUN_LAND, 0.0), (-30, -80), 13.0, 0.0),                      # lands; the other folded up behind
    (2.0, (RUN_LAND - 2 * RUN_PACE, 0.0), (20, -95), 12.3, 0.0),        # the body passes over it, the other knee comes through
    (4.0, (RUN_LAND - 4 * RUN_PACE, 0.0), (55, -75), 12.8, 0.0),        # the other knee forward, its heel tucked
    (RUN_PLANTED, (RUN_LAND - RUN_PLANTED * RUN_PACE, 0.3), (60, -45), 13.2, 0.0),  # push-off on the toe, the leg out behind, the other knee up
    (7.0, (-25, -30), (35, -15), 13.2, 1.0),                            # in the air: the rear foot folds up, the front leg reaches down
]


@clip("run", "run: the body leaning in, each foot planted where it lands while the body passes over it, a push-off with the rear leg straight out behind and the front knee driven forward, a moment in the air, the bent arms pumping well back and up to the chin")
def _(m):
    body = dict(t=-20, hl=12, hf=75)
    out = []
    for half in range(2):
        for frame, stance, swing, hip, lift in RUN_HALF:
            f = 8 * half + frame
            legs = {}
            # The lead foot is down over the first half, the rear one over the second.
            for side, point, angles, hip_x, leg in (("b", "lf", "ll", HIP_LEAD[0], stance if half == 0 else swing),
                                                    ("f", "rf", "rl", HIP_REAR[0], swing if half == 0 else stance)):
                if (leg is stance) and lift == 0.0:
                    legs[point] = (hip_x + leg[0], leg[1])
                else:
                    legs[angles] = leg
            # The lead arm forward as the lead leg pushes off; the arms pass the body quickly and dwell at
            # either end of the swing.
            c = math.cos(2 * math.pi * (f - 5.5) / 16)
            swung = 62 * math.copysign(abs(c) ** 0.6, c)
            out.append(k(f, P(body, hip=hip, la=pumped_arm(swung - 10), ra=pumped_arm(-swung - 10), **legs),
                         dy=lift, ease="Linear"))
    return out


# ---------------------------------------------------------------------------------------------------
# [SECTION] Clips: jumping and landing

CROUCH = P(RELAXED, t=-18, hl=10, hip=10.8, ra=(-30, 0), la=(-20, 10), sq={"torso": 0.95})


@clip("jumpsquat", "jumpsquat: the knees bend and the arms swing back before the jump")
def _(m):
    return [k(0, P(RELAXED, t=-8, hip=12.8, ra=(-15, 0), la=(-8, 12))), k(3, CROUCH)]


# In the air the body hangs from the hips at the height of the idle stance, whatever the legs do.
AIR = dict(t=-6, hl=4, hip=14.0, hf=75)


@clip("jump", "jump: pushed off with the legs straight, then the knees tuck up")
def _(m):
    return [
        k(0, P(AIR, t=-10, rl=(-20, -25), ll=(-8, -10), ra=(150, 165), la=(140, 160), sq={"torso": 1.05}),
          ease="Out"),
        k(5, P(AIR, t=-6, rl=(30, -30), ll=(45, -15), ra=(120, 150), la=(110, 140))),
        k(14, P(AIR, t=-4, rl=(70, -40), ll=(85, -20), ra=(60, 120), la=(50, 110))),
    ]


def tucked(t):
    """A ball: knees to the chest, arms round the shins; `t` turns the whole ball."""
    return P(AIR, t=t, hl=-10, rl=(t + 110, t - 30), ll=(t + 120, t - 20), ra=(t + 70, t + 150),
             la=(t + 60, t + 140))


OPENED = P(AIR, t=0, rl=(30, 0), ll=(45, 15), ra=(120, 160), la=(110, 150))


@clip("double_jump", "double_jump: a forward somersault tucked in a ball")
def _(m):
    return [
        k(0, P(AIR, t=-10, rl=(10, -40), ll=(30, -20), ra=(160, 175), la=(150, 170)), ease="Linear"),
        k(3, tucked(-85), ease="Linear"),
        k(6, tucked(-170), ease="Linear"),
        k(9, tucked(-255), ease="Linear"),
        k(12, P(AIR, t=-345, rl=(-300, -335), ll=(-285, -320), ra=(-250, -200), la=(-240, -190))),
        k(13, shifted(OPENED, -360), ease="Hold"),  # a whole turn on from the start
        k(14, OPENED, fresh=True),
    ]


@clip("fall", "fall: the legs reach down for the floor, the arms spread for balance")
def _(m):
    return [
        k(0, P(AIR, t=-4, rl=(60, -10), ll=(70, 10), ra=(60, 120), la=(50, 110))),
        k(8, P(AIR, t=-2, rl=(20, -20), ll=(35, 5), ra=(110, 140), la=(100, 130))),
        k(16, P(AIR, t=0, rl=(5, -15), ll=(15, 0), ra=(100, 120), la=(90, 115))),
    ]


@clip("land", "land: the knees take the fall, then straighten")
def _(m):
    return [
        k(0, P(CROUCH, t=-20, hip=10.2, ra=(30, 60), la=(40, 70)), ease="Out"),
        k(2, P(CROUCH, t=-16, hip=10.8, ra=(10, 30), la=(20, 40), sq={})),
        k(6, P(RELAXED, t=-4, hip=13.6)),
    ]


# ---------------------------------------------------------------------------------------------------
# [SECTION] Clips: blocking, dodging, being hit, lying and getting up

BLOCK = P(GUARD, t=-6, hl=-8, hip=12.7, rh=(6.0, 27.5), lh=(7.5, 29.0), sq={"torso": 0.96})


@clip("block", "block (played backward on entry): from the guard the forearms rise before the face")
def _(m):
    return [k(0, BLOCK), k(4, P(BLOCK, t=-8, rh=(5.0, 26.0), lh=(6.8, 27.0))), k(8, GUARD)]


@clip("dodge_back", "dodge_back: the body sways back over the rear foot, fists by the face")
def _(m):
    sway = P(GUARD, t=26, hl=-8, hip=12.2, rf=(-6.9, 0.0), lf=(2.5, 0.0), rh=(0.5, 26.0), lh=(2.0, 27.0))
    return [k(0, GUARD, ease="Out"), k(5, sway), k(12, P(sway, t=20, hip=12.5)), k(20, GUARD)]


@clip("dodge_fwd", "dodge_fwd: a deep duck forward under the blow, then up into the guard")
def _(m):
    duck = P(GUARD, t=-38, hl=-2, hip=10.6, rf=(-6.9, 0.8), lf=(5.0, 0.0), rh=(6.0, 16.5), lh=(8.0, 17.5))
    return [k(0, GUARD, ease="Out"), k(5, duck), k(12, P(duck, t=-30, hip=11.2)), k(20, GUARD)]


HIT_FEET = dict(rf=(-6.9, 0.0), lf=(4.5, 0.0))


@clip("hit_high", "hit_high: the head snaps back, the arms fly up, the body staggers back and recovers")
def _(m):
    snap = P(GUARD, **HIT_FEET, t=14, hl=18, hip=13.2, la=(150, 175), ra=(-30, -10))
    return [
        k(0, snap, ease="Out"),
        k(3, P(snap, t=20, hl=24, hip=12.9, la=(160, 185), ra=(-40, -20))),
        k(9, P(snap, t=8, hl=8, hip=13.0, la=(90, 150), ra=(10, 90))),
        k(18, GUARD),
    ]


@clip("hit_body", "hit_body: struck in the belly, the body folds forward at the waist over the straight legs, the head dropped and both arms pulled in over the belly, the feet staying, then straightens into the guard again")
def _(m):
    # A blow to the belly: the body doubles up over it, folding forward at the waist with the hips
    # pushed back over legs that stay nearly straight, the head hanging down, both forearms pulled in
    # across the belly. The blow to the head rocks the body back with the arms thrown up; the low blow
    # buckles the knees and drops the hips.
    fold = P(GUARD, **HIT_FEET, t=-34, hl=-16, hip=13.2, rh=(4.6, 15.6), lh=(6.0, 16.4))
    return [
        k(0, fold, ease="Out"),
        k(4, P(fold, t=-46, hl=-20, hip=13.0, rh=(5.4, 14.4), lh=(6.8, 15.0))),
        k(11, P(fold, t=-28, hl=-8, hip=13.3, rh=(5.6, 17.0), lh=(7.0, 17.6))),
        k(18, GUARD),
    ]


@clip("hit_low", "hit_low: the lead leg is knocked from under and its knee gives way, the body folds at the waist, the head drops and the arms fly loose")
def _(m):
    # The lead foot is knocked up from under; the hips are driven back behind the feet and the body
    # drops onto the bent knees, folding at the waist with the head hanging down over the lead knee,
    # no step toward the foe, before it comes back up into the guard.
    buckle = P(GUARD, t=-8, hl=-14, hip=12.4, rf=(-2.8, 0.0), lf=(4.8, 2.5), la=(20, 50), ra=(-40, -20))
    return [
        k(0, buckle, ease="Out"),
        k(5, P(buckle, t=-30, hl=-24, hip=10.4, rf=(-2.4, 0.0), lf=(6.2, 0.0), la=(5, 25), ra=(-15, 0))),
        k(13, P(buckle, t=-20, hl=-8, hip=11.8, rf=(-5.0, 0.0), lf=(5.2, 0.0), rh=(6.0, 20.5), lh=(7.5, 21.0))),
        k(22, GUARD),
    ]


@clip("hit_launch", "hit_launch: thrown up and back, the back arches, the legs swing up")
def _(m):
    lift = dict(hip=13.7, t=22, hl=20, la=(160, 175), ra=(140, 170), ll=(40, 20), rl=(20, 0), hf=FIST,
                sq={"torso": 1.06})
    return [
        k(0, lift, ease="Out"),
        k(6, P(lift, t=34, hl=24, ll=(70, 40), rl=(50, 20), la=(175, 195), ra=(160, 190))),
        k(14, P(lift, t=42, hl=18, ll=(85, 60), rl=(70, 40), la=(185, 200), ra=(170, 195))),
        k(24, P(lift, t=30, hl=10, ll=(60, 30), rl=(45, 15), la=(150, 170), ra=(130, 160), sq={})),
    ]


# Lying on the back, head away from the foe, one knee up.
DEAD = dict(t=92, hl=-6, ra=(268, 268), la=(90, 93), rl=(84, 86), ll=(125, 58), hf=75)


@clip("dead", "dead: flat on the back, one knee up; the chest rises a little")
def _(m):
    return [k(0, DEAD), k(4, P(DEAD, t=91, la=(89, 92), ll=(123, 58)))]


@clip("tumble", "tumble: flung head over heels backward through the air, curled up, and comes down flat on the back")
def _(m):
    def curled(t, open_=0.0):
        """Curled round the hips, turned `t`; `open_` (0..1) stretches out toward the lying pose."""
        o = open_
        return dict(t=t, hl=-10 + 4 * o, hf=75, ra=(t + 150 - 30 * o, t + 170 - 20 * o),
                    la=(t + 120 - 30 * o, t + 140 - 40 * o), rl=(t + 90 - 60 * o, t - 40 + 60 * o),
                    ll=(t + 100 - 40 * o, t - 30 + 50 * o))
    return [
        k(0, curled(45, 0.5), ease="Linear"),
        k(3, curled(105), ease="Linear"),
        k(6, curled(180), ease="Linear"),
        k(9, curled(255), ease="Linear"),
        k(12, curled(330), ease="Linear"),
        k(13.5, curled(368, 0.3), ease="Linear"),
        k(16, shifted(P(DEAD, t=55, hl=-8, ra=(195, 210), la=(105, 115), rl=(90, 80), ll=(120, 70)), 360),
          ease="Linear"),
        k(17.5, shifted(DEAD, 360), ease="Hold"),  # a whole turn on from lying: the same pose
        k(18, DEAD, fresh=True),
    ]


@clip("getup", "getup: from lying, sits up on the rear hand planted behind, draws the knees in under the body, rises over the feet with the head up, steps the rear foot back into the idle stance")
def _(m):
    # The rear hand stays planted on the floor beside the hip until the weight is over the feet; the
    # lead hand reaches for the knee; the head stays up over the chest; the knees stay in front of the
    # body and the rear foot only steps back once the body stands. From the squat on, the rise runs on
    # without a stop (accelerating out of the squat, then level), the knees in front of the chest so that
    # the thighs never vanish behind the body, and the arms let go of the knees and hang by degrees.
    return [
        k(0, DEAD),
        k(6, dict(t=38, hl=-30, hip=2.2, ra=(-10, 60), lh=(6.0, 7.5), rf=(6.0, 0.3), lf=(8.0, 0.5), hf=75)),
        k(12, dict(t=-16, hl=6, hip=5.6, rh=(-2.0, 0.5), lh=(6.0, 8.5), rf=(2.0, 0.0), lf=(4.5, 0.0), hf=75),
          ease="In"),
        k(18, dict(t=-22, hl=12, hip=8.2, rf=(2.0, 0.0), lf=(4.5, 0.0), rh=(4.0, 6.0), lh=(7.0, 10.5), hf=75),
          ease="Linear"),
        k(22, P(RELAXED, t=-16, hl=8, hip=10.8, rf=(1.5, 0.0), lf=(4.5, 0.0), ra=(2, 12), la=(6, 50)), ease="Linear"),
        k(25, P(RELAXED, t=-8, hip=12.8, rf=(-1.5, 1.2), lf=(4.5, 0.0), ra=(-7, 4), la=(7, 36))),
        k(28, P(RELAXED, t=-5, hip=13.6, rf=(-3.96, 0.35), lf=(4.5, 0.0))),
        k(30, P(RELAXED, t=-4, hip=13.8, lf=(3.8, 0.8))),
        k(32, P(RELAXED)),
    ]


# ---------------------------------------------------------------------------------------------------
# [SECTION] Clips: punches
#
# Every bare-hand move starts from and returns to GUARD. A punch that holds (every fist move but the
# flurry and the mach fists) keeps its arm out over the whole active frames, and its fist is measured
# there for the reach the punch stretch adds to its hitbox.

@clip("jab", "jab: the leading (back-layer) arm snaps out and back")
def _(m):
    return [
        key(0, JAB_REST, ease="In"),
        key(2, [-6, 2, 46, 110, 54, 92, -4, -24, 36, -30, -40], squish=[("arm_u_b", 0.9)], ease="In"),
        key(4, [-18, 4, 52, 126, 106, 4, 0, -12, 50, -22, -40], squish=[("arm_l_b", 1.1)], ease="Hold"),
        key(6, [-18, 4, 52, 126, 106, 6, 0, -12, 50, -22, -40], ease="Out"),
        key(10, [-14, 4, 52, 118, 80, 84, 4, -24, 44, -30, -40], ease="InOut"),
        key(16, JAB_REST),
    ]


def settle(m, sketch):
    """The recovery's middle: most of the way back to the guard."""
    return k(m.e + round((m.L - m.e) * 0.45), sketch)


@clip("cross", "cross: the body coils back, then the rear arm drives straight out at the head as the hips turn in over a bent lead knee, the rear knee dropping forward and the rear heel coming up")
def _(m):
    hit = P(GUARD, t=-26, hip=12.4, lf=(7.0, 0.0), rf=(-4.5, 3.2), ra=(100, 100), la=(40, 165),
            sq={"arm_l_f": 1.05})
    return [
        k(0, GUARD, ease="In"),
        k(3, P(GUARD, t=10, hip=13.5, lf=(4.0, 0.0), rf=(-7.5, 0.0), ra=(-25, 125), lh=(8.0, 23.0)), ease="In"),
        k(m.s, hit, ease="Hold"),
        k(m.e, P(hit, t=-24, rf=(-4.7, 3.0)), ease="Out"),
        settle(m, P(GUARD, t=-16, hip=13.0, rf=(-6.0, 2.4))),
        k(m.L, GUARD),
    ]


@clip("overhand", "overhand: leaning back, the lead arm loops up and back behind the head, then comes over the top, the elbow high, and the fist is driven down onto the jaw from above as the shoulder rolls over and the body drops")
def _(m):
    # Through the hitting frames the straight arm keeps falling, from above the jaw to below it, the
    # shoulder rolling over and the body dropping with it: a blow from above, not the level line of the
    # cross.
    hit = P(GUARD, t=-18, hl=0, hip=13.2, rf=(-7.0, 2.9), lf=(5.5, 0.0), la=(110, 113), rh=(6.5, 20.0))
    down = P(hit, t=-30, hl=-2, hip=12.6, la=(78, 81), rh=(7.0, 18.0))
    return [
        k(0, GUARD, ease="In"),
        k(5, P(GUARD, t=6, hl=-2, hip=13.6, la=(175, 250), rh=(4.5, 24.0)), ease="In"),
        k(8, P(GUARD, t=-6, hip=13.4, la=(146, 156), rh=(4.5, 23.0))),
        k(m.s, hit, ease="Linear"),
        k(m.e, down, ease="Out"),
        settle(m, P(GUARD, t=-20, hip=12.9, lh=(8.0, 19.5))),
        k(m.L, GUARD),
    ]


@clip("uppercut", "uppercut: a dip on bent knees, then the lead fist rises up the middle as the legs drive, and comes down before the chest as the knees give and settle into the guard")
def _(m):
    # The fist rises out in front of the chin, ahead of the face, not up by the brow.
    hit = P(GUARD, t=-12, hl=4, hip=13.9, lh=(8.5, 27.0), rh=(4.0, 22.5), rf=(-6.6, 2.0))
    return [
        k(0, GUARD, ease="In"),
        k(5, P(GUARD, t=-18, hip=12.0, lh=(5.5, 14.5), rh=(4.5, 21.5)), ease="In"),
        k(m.s, hit, ease="Hold"),
        k(m.e, P(hit, t=-8, lh=(8.0, 28.0)), ease="Out"),
        # The recovery settles: the fist comes down before the chest as the knees give under the landing
        # of the drive, the body comes up again, then a last small give of the knees into the guard.
        k(m.e + 4, P(GUARD, t=-14, hl=6, hip=12.5, lh=(9.5, 23.5), rh=(6.0, 21.5))),
        settle(m, P(GUARD, t=-9, hip=13.5, lh=(9.8, 21.0))),
        k(m.e + 16, P(GUARD, t=-16, hl=6, hip=12.4, lh=(9.4, 20.8), rh=(6.8, 22.0))),
        k(m.L, GUARD),
    ]


@clip("back_fist", "back_fist: the body turns away, the lead fist folds across to the rear shoulder, then whips out high")
def _(m):
    # The arm whips out near level at eye height, the back of the fist leading ahead of the face, and
    # comes back in front of the chin: never raised up by the brow, which reads as a guard.
    hit = P(GUARD, t=-14, hl=8, hip=13.2, lf=(7.0, 0.0), la=(100, 100), rh=(-4.0, 16.5), sq={"arm_l_b": 1.1})
    return [
        k(0, GUARD, ease="In"),
        k(3, P(GUARD, t=10, hl=8, hip=13.2, lh=(1.0, 25.0), rh=(1.5, 18.0)), ease="Linear"),
        k(m.s, hit, ease="Hold"),
        k(m.e, P(hit, t=-6, la=(94, 104)), ease="Out"),
        k(m.e + 2, P(GUARD, t=-12, hl=8, lh=(10.5, 23.5), rh=(2.5, 18.5))),
        settle(m, P(GUARD, t=-8, rh=(4.0, 20.0), lh=(9.5, 23.0))),
        k(m.L, GUARD),
    ]


@clip("elbow", "elbow: the torso leans far in over the lead foot as the hips turn on the rear heel, the rear upper arm rising to drive the elbow point out ahead of the face at head height, the forearm folded tight back along the brow to the far ear, the head upright beside it, the lead arm drawn back low")
def _(m):
    # Drawn, the face reaches some 8 pixels ahead of the shoulder and the upper arm only 6, so the elbow
    # point comes out ahead of the face only raised high: the upper arm rises steeply up the front of the
    # chest to the elbow at eye height, and the forearm folds back over it along the brow, the fist by the
    # far ear above the face rather than across the mouth (at the chin the fist folded back against the
    # shoulder and the strike read as a barge). The head stays upright beside the arm, not ducked behind it.
    hit = P(GUARD, t=-34, hw=6, hip=12.9, rf=(-8.0, 3.6), lf=(8.5, 0.0), ra=(128, 278), la=(-20, 40),
            sq={"arm_u_f": 1.1})
    return [
        k(0, GUARD, ease="In"),
        k(3, P(GUARD, t=4, hw=10, hip=13.5, rf=(-6.9, 0.5), ra=(-80, 68), lh=(8.0, 22.0)), ease="Linear"),
        k(m.s, hit, ease="Out"),
        k(m.e, P(hit, t=-33, ra=(126, 276))),
        k(m.e + 3, P(hit, t=-20, hw=0, ra=(110, 250), la=(0, 70), sq={})),
        settle(m, P(GUARD, t=-16, hip=13.2)),
        k(m.L, GUARD),
    ]


@clip("body_hook", "body_hook: knees bend, the rear fist hooks in low to the body with the elbow bent")
def _(m):
    hit = P(GUARD, t=-22, hip=11.4, rf=(-6.6, 1.8), lf=(4.8, 0.0), ra=(30, 110), lh=(5.0, 20.0))
    return [
        k(0, GUARD, ease="In"),
        k(3, P(GUARD, t=-4, hip=12.6, rh=(0.5, 17.0), lh=(7.0, 23.0)), ease="In"),
        k(m.s, hit, ease="Hold"),
        k(m.e, P(hit, t=-20, ra=(35, 118)), ease="Out"),
        settle(m, P(GUARD, t=-14, hip=12.8, rh=(5.0, 20.0))),
        k(m.L, GUARD),
    ]


@clip("flurry", "flurry: square, fists by the chin, then leaning in, the two arms take turns, a straight arm every 1.5 frames, each lead punch at its own height: the head, low into the body on bent knees, the chin, and a last long one reaching in at the head")
def _(m):
    lean = P(GUARD, t=-15, hl=5, hip=13.6, rf=(-5.5, 0.6), lf=(4.0, 0.0))
    out = [k(0, GUARD, ease="In"), k(3, P(lean, lh=(4.5, 24.0), rh=(3.5, 23.5)), ease="In")]
    # Keys 1.5 frames apart over the active frames: the lead (back-layer) arm straight on the whole frames
    # of the hits, the rear arm straight in between; the other arm half drawn back, its elbow bent. The
    # punches do not repeat: each lead punch has its own height and body (torso, hip, the fist it reaches
    # for), the rear ones go to the body and the head in turn, and the last, as the active frames end,
    # flicks the lead arm up away from its guard.
    # Each punch lands on a straight arm, aimed by the angle of the whole arm.
    lead = [
        dict(t=-16, hl=8, hip=13.7, la=(100, 100)),                                   # at the head, upright
        dict(t=-14, hl=12, hip=12.1, la=(80, 80)),                                    # dipped, into the body
        dict(t=-18, hl=6, hip=13.2, la=(90, 90)),                                     # at the chin
        dict(t=-24, hl=10, hip=12.8, la=(100, 100)),                                  # leaning in, at the head
    ]
    rear = [
        dict(t=-24, hl=12, hip=12.6, ra=(76, 76)),                                    # to the ribs
        dict(t=-16, hl=6, hip=13.1, ra=(104, 104)),                                   # over the top at the head
        dict(t=-26, hl=12, hip=12.4, ra=(80, 80)),                                    # to the body again
        dict(t=-20, hl=8, hip=13.0, ra=(94, 94)),                                     # at the chin
    ]
    for i in range(9):
        f = m.s + 1.5 * i
        if i == 8:
            sketch = P(lean, t=-18, la=(102, 102), ra=(70, 140))
        elif i % 2 == 0:
            sketch = P(lean, ra=(60, 140), **lead[i // 2])
        else:
            sketch = P(lean, la=(80, 140), **rear[i // 2])
        out.append(k(f, sketch, ease="Linear"))
    out += [settle(m, P(GUARD, t=-10)), k(m.L, GUARD)]
    return out


@clip("rush_punch", "rush_punch: crouched with the rear fist cocked, then a long lunge and a straight punch")
def _(m):
    hit = P(GUARD, t=-30, hip=11.8, lf=(8.0, 0.0), rf=(-10.0, 0.8), ra=(92, 92), la=(30, 150),
            sq={"arm_u_f": 1.1, "arm_l_f": 1.1})
    return [
        k(0, GUARD, ease="In"),
        k(5, P(GUARD, t=-14, hip=12.2, rf=(-6.5, 1.0), rh=(-3.0, 17.0), lh=(7.0, 21.5))),
        k(m.s, hit, ease="Hold"),
        k(m.e, P(hit, t=-28), ease="Out"),
        settle(m, P(GUARD, t=-16, hip=12.8, rh=(6.5, 21.0))),
        k(m.L, GUARD),
    ]


@clip("rising_upper", "rising_upper: a deep crouch, then the rear fist drives straight up as the body leaps")
def _(m):
    rise = P(GUARD, t=-2, hl=-2, ra=(150, 150), lh=(4.0, 18.0), ll=(100, 20), rl=(-5, -10))
    return [
        k(0, GUARD, ease="In"),
        k(2, P(GUARD, t=-20, hip=10.8, rh=(2.0, 13.0), lh=(6.0, 19.0)), ease="Linear"),
        k(m.s, P(rise, ra=(135, 135)), dy=3, ease="Linear"),
        k(m.s + 3, P(rise, ra=(132, 132)), dy=3, ease="Linear"),
        k(m.e, P(rise, t=0, ra=(134, 134)), dy=4),
        k(m.e + 6, P(rise, t=-6, rh=(7.0, 24.0), rl=(5, -5), ll=(30, 10)), dy=4, ease="In"),
        k(m.e + 11, P(GUARD, t=-16, hip=11.5, rf=(-6.0, 0.5))),
        k(m.L, GUARD),
    ]


@clip("mach_punch", "mach_punch: the lead arm stays out and drums, the rear arm straightens every other key")
def _(m):
    lean = P(GUARD, t=-30, hl=-4, hip=11.8, rf=(-8.0, 1.0), lf=(6.5, 0.0))
    out = [k(0, GUARD, ease="In"), k(4, P(lean, lh=(8.5, 20.0), rh=(7.5, 19.0)), ease="In")]
    # One key a frame over the active frames: the lead arm within a few degrees of straight, bobbing up
    # and down; the rear arm straight on every other key, drawn back between.
    for i in range(m.a + 1):
        f = m.s + i
        bob = 7 if i % 2 else -5
        la = (80 + bob, 80 + bob + (8 if i % 2 else 0))
        # Straight, the rear fist drives out ahead of the face; drawn back, it stops at the chin rather
        # than at the shoulder, so that each straightening travels a short way and reads as a punch.
        ra = (96 - bob, 96 - bob) if i % 2 == 0 else (70, 125)
        out.append(k(f, P(lean, la=la, ra=ra), ease="Linear"))
    out += [settle(m, P(GUARD, t=-14)), k(m.L, GUARD)]
    return out


@clip("charge_fist", "charge_fist: the lead knee comes up and the rear fist is charged high behind the head, the body arched back; then the foot stamps down and the fist comes over the top")
def _(m):
    hit = P(GUARD, t=-18, hip=12.4, lf=(7.0, 0.0), rf=(-7.5, 0.5), ra=(80, 82), la=(20, 140),
            sq={"arm_u_f": 1.08, "arm_l_f": 1.08})
    crane = P(GUARD, t=10, hl=-2, hip=13.6, rf=(-4.0, 0.0), ll=(95, 10), rh=(-4.0, 30.0), lh=(7.0, 23.0))
    return [
        k(0, GUARD, ease="In"),
        k(6, crane),
        k(14, P(crane, t=14, rh=(-5.0, 30.5), sq={"torso": 1.04}), ease="In"),
        k(16, P(GUARD, t=-4, hip=13.0, lf=(5.5, 1.5), rf=(-6.0, 0.3), rh=(4.0, 29.0), lh=(7.0, 22.0)), ease="Linear"),
        k(m.s, hit, ease="Hold"),
        k(m.e, P(hit, t=-20), ease="Out"),
        settle(m, P(GUARD, t=-16, hip=12.8, rh=(7.0, 21.0))),
        k(m.L, GUARD),
    ]


# ---------------------------------------------------------------------------------------------------
# [SECTION] Clips: kicks and knees

# Fists held by the chin while the legs work.
TUCKED_FISTS = dict(rh=(4.5, 23.0), lh=(6.0, 23.5))


@clip("front_kick", "front_kick: the lead knee comes up, the lead leg snaps straight out at the belly, back down")
def _(m):
    kick = P(GUARD, **TUCKED_FISTS, t=10, hip=13.4, rf=(-5.0, 0.0), ll=(84, 84), sq={"leg_l_b": 1.05})
    return [
        k(0, GUARD, ease="In"),
        k(4, P(GUARD, **TUCKED_FISTS, t=2, hip=13.5, rf=(-5.5, 0.3), ll=(100, 10)), ease="In"),
        k(m.s, kick, ease="Out"),
        k(m.e, P(kick, ll=(86, 80))),
        k(14, P(kick, t=4, ll=(95, 5))),
        k(19, P(GUARD, t=-6, lf=(5.0, 0.0))),
        k(m.L, GUARD),
    ]


@clip("knee", "knee: both hands clinch high behind the foe's neck and pull it down as the lead knee drives up into the chest")
def _(m):
    # The clinch: both forearms up at the foe's head, the hands hooked over; they pull down through the
    # hitting frames while the body rises onto the rear toes and the knee comes up to the chest.
    reach = P(GUARD, t=-4, hip=13.4, rf=(-6.5, 0.5), rh=(11.0, 27.0), lh=(12.0, 27.5))
    knee = P(GUARD, t=6, hl=-2, hip=14.3, rf=(-3.5, 1.2), ll=(100, -30), rh=(9.0, 19.0), lh=(10.0, 19.5))
    return [
        k(0, GUARD, ease="In"),
        k(3, reach, ease="In"),
        k(m.s, knee, ease="Out"),
        k(m.e, P(knee, t=4, ll=(98, -34), rh=(8.0, 17.0), lh=(9.0, 17.5))),
        settle(m, P(GUARD, t=-6, lf=(5.0, 0.0))),
        k(m.L, GUARD),
    ]


@clip("sweep", "sweep: drops into a squat on the rear leg bent low over it, one hand planted on the floor between the feet, the lead leg sweeps along the floor")
def _(m):
    sweep = dict(t=-52, hl=-2, hip=5.6, rf=(-3.0, 0.0), lf=(15.5, 0.6), rh=(5.0, 0.4), lh=(8.5, 8.0), hf=FIST,
                 sq={"leg_l_b": 1.05, "arm_u_f": 1.1, "arm_l_f": 1.1})
    return [
        k(0, GUARD, ease="In"),
        k(4, P(sweep, t=-20, hip=9.5, rf=(-4.5, 0.0), lf=(6.0, 1.0), rh=(-3.0, 1.5), lh=(6.0, 14.0)), ease="In"),
        k(m.s, sweep, ease="Out"),
        k(m.e, P(sweep, t=-48, lf=(14.5, 1.2))),
        k(m.e + 8, P(sweep, t=-18, hip=10.0, rf=(-5.0, 0.0), lf=(6.0, 0.5), rh=(2.0, 14.0), lh=(6.0, 16.0))),
        k(m.L, GUARD),
    ]


@clip("roundhouse", "roundhouse: the hips turn over on the lead foot, the rear knee comes up across, and the leg whips out nearly straight at chest height with the body leaning away, the rear arm flung back behind and the lead fist up")
def _(m):
    # A turning kick: chambered with the knee high and the shin folded, then the leg opens out nearly
    # straight at the hit. The arms stay apart, the rear one swung back and down behind the body, the
    # lead fist in front of the chest.
    kick = P(GUARD, t=18, hip=13.4, lf=(4.5, 0.0), rl=(118, 104), la=(70, 100), ra=(-55, -40),
             sq={"leg_l_f": 1.08})
    return [
        k(0, GUARD, ease="In"),
        k(5, P(GUARD, t=4, hip=13.5, rf=(-4.0, 2.5), ra=(10, 100)), ease="In"),
        k(8, P(kick, t=14, rl=(150, 20), la=(60, 110), ra=(-25, 10), sq={}), ease="In"),
        k(m.s - 1.5, P(kick, t=16, rl=(140, 62)), ease="Linear"),
        k(m.s, kick, ease="Out"),
        k(m.e, P(kick, t=19, rl=(121, 102)), ease="Linear"),
        k(m.e + 1, P(kick, rl=(142, 50)), ease="Linear"),  # the knee stays up while the shin folds
        k(16, P(kick, rl=(150, 25))),
        k(20, P(kick, t=10, rl=(100, 10), la=(70, 110), ra=(-20, 0))),
        k(26, P(GUARD, t=-6, rf=(-6.5, 1.0))),
        k(m.L, GUARD),
    ]


# The air guard: the pose at the top of a jump, fists up.
AIR_GUARD = P(AIR, rl=(60, -20), ll=(70, 0), hf=FIST, **TUCKED_FISTS)


@clip("air_kick", "air_kick: in the air the lead leg drives down and forward, the rear knee tucked")
def _(m):
    kick = P(AIR_GUARD, t=16, ll=(48, 48), rl=(90, -40), la=(120, 150), sq={"leg_l_b": 1.05})
    return [
        k(0, AIR_GUARD, ease="In"),
        k(3, P(AIR_GUARD, t=6, ll=(100, 10), rl=(80, -40)), ease="In"),
        k(m.s, kick, ease="Out"),
        k(m.e, P(kick, t=14, ll=(50, 50))),
        k(17, P(AIR_GUARD, t=4, ll=(80, 0), rl=(70, -30))),
        k(m.L, AIR_GUARD),
    ]


@clip("low_kick", "low_kick: the rear leg swings low and forward into the foe's shin")
def _(m):
    kick = P(GUARD, **TUCKED_FISTS, t=14, hip=13.0, lf=(4.5, 0.0), rl=(64, 62), sq={"leg_l_f": 1.05})
    return [
        k(0, GUARD, ease="In"),
        k(4, P(GUARD, t=2, hip=13.4, rf=(-3.0, 3.0)), ease="In"),
        k(m.s, kick, ease="Out"),
        k(m.e, P(kick, t=12, rl=(60, 58))),
        settle(m, P(GUARD, t=2, rf=(-4.0, 2.0))),
        k(m.L, GUARD),
    ]


@clip("axe_kick", "axe_kick: the straight lead leg swings up over the head and chops down through it")
def _(m):
    # The heel comes into the hitting frames from above: high ahead of the brow on the first, down
    # through the chest on the last, so that it reads as a chop and not as a front kick.
    up = P(GUARD, **TUCKED_FISTS, t=22, hip=13.0, rf=(-5.0, 0.0), ll=(172, 172), la=(70, 110))
    return [
        k(0, GUARD, ease="In"),
        k(5, P(up, t=8, hip=13.2, ll=(130, 130), **TUCKED_FISTS)),
        k(10, up, ease="In"),
        k(m.s, P(up, t=8, ll=(138, 138)), ease="Linear"),
        k(m.e, P(up, t=-4, ll=(98, 98)), ease="Out"),
        k(20, P(GUARD, t=-12, hip=12.4, lf=(8.5, 0.0), rf=(-5.5, 0.5))),
        k(27, P(GUARD, lf=(5.5, 0.0))),
        k(m.L, GUARD),
    ]


# Standing side-on with the arms tucked in: looks much the same turned round or not, so a spin can
# flip the body there.
SIDE_ON = dict(t=0, hl=2, hip=13.5, rf=(-1.5, 0.0), lf=(1.0, 0.4), ra=(15, 145), la=(20, 150), hf=FIST)

# A whole turn, as a picture shows it: the side (facing the foe), the front (everything drawn in to the
# middle, a held weapon upright, the lead foot under the hips as the pivot), the back (the side view
# mirrored: `turn`), the front again, the side. The body is shown turned from the first front-on key to
# the second: a front-on pose looks the same mirrored, so the flip does not show, and no joint jumps.
# While turned, the rig's backward (-x) points at the foe; the lead foot stays near the hips' line so
# that it pivots in place, the rear foot swings round it.
BACK_LEGS = dict(hip=13.0, rf=(-4.5, 0.0), lf=(-1.0, 0.0))  # turned: the rear foot has come round in front


def front_on(rear=(1.5, 21.0), w=None, d=None, lead=None, hip=13.3, t=-2.0, **over):
    """The pose halfway through a turn, facing out of the picture: upright, the feet under the hips,
    the fists in by the body; a held weapon at world angle `w` (upright, 180, or hanging, 0, so that it
    reads the same mirrored), the lead hand `d` along a two-handed haft."""
    sketch = dict(t=t, hl=2, hip=hip, rf=(-1.0, 0.8), lf=(0.0, 0.0), rh=rear, hf=FIST)
    if w is not None:
        sketch.pop("hf")
        sketch["w"] = w
    if d is not None:
        sketch["lh"] = haft(rear, w, d)
    else:
        sketch["lh"] = lead or (rear[0] - 1.0, rear[1] + 1.0)
    sketch.update(over)
    return sketch


def whole_turn(frames, front, back, front2=None, dy=(0.0, 0.0, 0.0)):
    """The middle keys of a whole turn at frames (front-on, back, front-on again): shown turned from
    the first to the second front-on key. The keys before and after show the side."""
    f1, fb, f2 = frames
    return [k(f1, front, turn=True, dy=dy[0], ease="Linear"),
            k(fb, back, turn=True, dy=dy[1], ease="Linear"),
            k(f2, front2 or front, dy=dy[2], ease="Linear")]


def spin_turn(f1, f2, front, backs, front2=None, dy=0.0):
    """A whole turn over frames f1..f2 that shows its back: front-on at f1 (shown turned from here),
    the back view on the keys `backs`, spread over the frames f1 + 1 .. f2 - 1 (at least three whole
    frames), front-on again at f2 (facing from there). A held weapon keeps turning one way: it is given
    world angles that run on in one direction through the keys (while turned, a growing angle runs the
    same way round on screen as a shrinking one while facing)."""
    if f2 - f1 < 4 or len(backs) < 2:
        raise ValueError(f"a turn from {f1} to {f2} shows fewer than three back-view frames")
    n = len(backs)
    at = [f1 + 1 + (f2 - f1 - 2) * i / (n - 1) for i in range(n)]
    return ([k(f1, front, turn=True, dy=dy, ease="Linear")]
            + [k(f, b, turn=True, dy=dy, ease="Linear") for f, b in zip(at, backs)]
            + [k(f2, front2 or front, dy=dy, ease="Linear")])


@clip("spin_kick", "spin_kick: turns through front-on to the back, chambers, drives the lead heel straight back into the foe")
def _(m):
    # While turned, the rig's backward (-x) points at the foe.
    # The arms open on the kick, the rear one down toward the foe, the lead one forward and down, away
    # from it; crossed on the chest they read as a hug.
    kick = P(SIDE_ON, t=-28, hip=13.2, rf=(0.5, 0.0), ll=(-98, -98), ra=(-40, -20), la=(35, 60),
             sq={"leg_l_b": 1.05})
    return [
        k(0, GUARD, ease="In"),
        k(3, P(GUARD, t=-4, hip=13.4, lf=(2.5, 0.0), rh=(4.0, 22.5), lh=(5.0, 23.0)), ease="Linear"),
        k(6, SIDE_ON, turn=True, ease="Linear"),  # front-on: shown turned from here
        k(8, P(SIDE_ON, t=-8, rf=(0.5, 0.0), ll=(-10, -50), ra=(30, 150), la=(40, 155)), turn=True),
        k(10, P(SIDE_ON, t=-16, rf=(1.0, 0.0), ll=(-30, -165)), turn=True, ease="In"),
        k(m.s, kick, turn=True, ease="Out"),
        k(m.e, P(kick, t=-26, ll=(-95, -95)), turn=True),
        k(21, P(SIDE_ON, t=-12, rf=(0.5, 0.0), ll=(-30, -150)), turn=True),
        k(23, P(SIDE_ON, t=-6, ll=(-5, -30)), turn=True, ease="Linear"),
        k(25, SIDE_ON),  # front-on again: facing from here
        k(m.L, GUARD),
    ]


@clip("jump_knee", "jump_knee: springs off both feet and drives the lead knee up at head height")
def _(m):
    knee = P(GUARD, t=4, ll=(98, -50), rl=(-20, -45), rh=(8.0, 23.0), lh=(9.0, 23.5))
    return [
        k(0, GUARD, ease="In"),
        k(4, P(GUARD, t=-16, hip=11.2, rf=(-6.5, 0.5), rh=(4.0, 21.0), lh=(5.5, 21.5)), ease="In"),
        k(m.s, knee, dy=6, ease="Out"),
        k(m.e, P(knee, t=2), dy=6.5),
        k(16, P(knee, t=-4, ll=(70, -20), rl=(10, -10), **TUCKED_FISTS), dy=2, ease="In"),
        k(20, P(GUARD, t=-14, hip=11.8, rf=(-6.5, 0.5))),
        k(m.L, GUARD),
    ]


@clip("tornado", "tornado: leaps, and kicks three times as the body turns round in the air: front, back, front, the kicking foot kept out at the foe as the body turns behind it")
def _(m):
    tuck = dict(rl=(20, -20), ll=(5, -10))
    # The arms open for balance on the kicks (drawn crossed on the chest they read as a hug): the fist
    # on the kicking side low in front, the other swung back and down.
    kick = P(GUARD, t=14, rl=(30, -60), ll=(80, 80), la=(50, 90), ra=(-45, -25))
    back = P(SIDE_ON, t=-22, rl=(30, -60), ll=(-84, -84), ra=(60, 95), la=(-35, -15))
    air = front_on(rear=(2.5, 17.5), lead=(1.5, 18.0), t=-4, **tuck)
    return [
        k(0, GUARD, ease="In"),
        k(4, P(GUARD, t=-14, hip=11.6, rf=(-6.5, 0.5), ra=(-40, -10), la=(-30, 0)), ease="Linear"),
        k(6, P(GUARD, t=-4, rl=(50, -70), ll=(70, -50), lh=(6.0, 23.5), ra=(-20, 40)), dy=4, ease="Linear"),
        k(m.s, kick, dy=7, ease="Linear"),
        # The kicking foot stays out at the foe while the body turns round behind it, so that a leg is
        # out on every frame between the kicks; only the moment front-on, between frames, tucks them.
        k(m.s + 1, P(kick, t=8, ll=(74, 74), rl=(6, -6)), dy=7, ease="Linear"),
        k(9.5, air, turn=True, dy=7, ease="Linear"),
        k(10, P(back, t=-16, ll=(-66, -66), rl=(6, -6)), turn=True, dy=7.5, ease="Linear"),
        k(11, back, turn=True, dy=8, ease="Linear"),
        k(12, P(back, t=-16, ll=(-70, -70), rl=(6, -6)), turn=True, dy=7.5, ease="Linear"),
        k(12.5, air, dy=7, ease="Linear"),
        k(13, P(kick, t=8, ll=(70, 70), rl=(6, -6)), dy=7, ease="Linear"),
        k(m.s + 6, P(kick, t=12, ll=(78, 78)), dy=7, ease="Linear"),
        k(m.e, P(kick, t=4, rl=(20, -20), ll=(45, 15)), dy=3, ease="In"),
        k(23, P(GUARD, t=-14, hip=11.8, rf=(-6.5, 0.5))),
        k(m.L, GUARD),
    ]


@clip("dive_kick", "dive_kick: leaps up tucked, then dives down and forward onto the lead foot")
def _(m):
    dive = P(GUARD, t=20, ll=(40, 40), rl=(80, -60), la=(150, 170), ra=(130, 160), sq={"leg_l_b": 1.05})
    return [
        k(0, GUARD, ease="In"),
        k(4, P(GUARD, t=-16, hip=11.0, rf=(-6.5, 0.5)), ease="In"),
        k(8, P(GUARD, t=-4, rl=(90, -50), ll=(100, -40), la=(140, 160), ra=(130, 150)), dy=10),
        k(m.s, dive, dy=9, ease="In"),
        k(m.e, P(dive, t=18, ll=(45, 45)), dy=5, ease="Out"),
        k(22, P(GUARD, t=-16, hip=11.2, rf=(-6.5, 0.5), lf=(6.0, 0.0))),
        k(m.L, GUARD),
    ]


@clip("dash_kick", "dash_kick: a running leap with the lead leg straight out at chest height")
def _(m):
    fly = P(GUARD, **TUCKED_FISTS, t=18, ll=(102, 102), rl=(60, -80), sq={"leg_l_b": 1.08})
    return [
        k(0, GUARD, ease="In"),
        k(5, P(GUARD, t=-18, hip=11.6, rf=(-6.5, 0.5)), ease="In"),
        k(m.s, fly, dy=9, ease="Out"),
        k(m.e, P(fly, t=16, ll=(100, 100)), dy=8.5),
        k(20, P(GUARD, t=-14, hip=11.6, rf=(-6.5, 0.5)), ease="In"),
        k(m.L, GUARD),
    ]


# ---------------------------------------------------------------------------------------------------
# [SECTION] Clips: ki and special moves

@clip("ki_blast", "ki_blast: side-on in a long low stance, the rear hand cups the ball alone at the rear hip while the lead arm points at the foe, then the body snaps round and drops lower and both palms push it out together, the arms straight out ahead at the chest")
def _(m):
    # Both arms push out straight ahead at the chest, palms open, the body turned in behind the throw
    # and sunk low but nearly upright, so that the arms stand out well clear of the chest (leaning far
    # in, the hands stopped before it). The beam pushes both palms out level at the chest from a wide
    # horse stance, after a charge overhead.
    cock = P(GUARD, t=6, hl=0, hip=12.2, lf=(8.0, 0.0), rf=(-8.5, 0.3), rh=(-5.5, 12.5), la=(70, 80))
    throw = P(GUARD, t=-14, hl=8, hip=10.8, lf=(8.5, 0.0), rf=(-9.0, 0.3), ra=(82, 84), la=(86, 88),
              hf=75, sq={"arm_u_f": 1.1, "arm_l_f": 1.1, "arm_u_b": 1.1, "arm_l_b": 1.1})
    return [
        k(0, GUARD, ease="In"),
        k(5, cock, ease="Linear"),
        k(m.s, throw, ease="Out"),
        k(m.e, P(throw, t=-12, ra=(80, 82), la=(84, 86))),
        settle(m, P(GUARD, t=-14, hip=12.9, rh=(7.0, 20.0))),
        k(m.L, GUARD),
    ]


@clip("ki_volley", "ki_volley: up on the toes, the palms push out at the foe in turn on straight arms, lead (leaning in) and rear (upright), both at the chest, four times, each pushed arm held out a moment and drawn back only to the chest between, the other elbow drawn far back")
def _(m):
    base = P(GUARD, t=-6, hl=2, hip=13.6, lf=(3.5, 0.0), rf=(-5.0, 1.4))
    # The palm stands open at the end of a straight arm, fingers up, pushed well clear of the chest at
    # chest height; it stays out for a frame and a half, and between two pushes both hands are pulled
    # back before the chest (not down to the hip), so that over the whole volley a palm is out at the foe.
    lead = P(base, t=-14, hl=10, hip=13.0, lf=(5.5, 0.0), la=(88, 89), ra=(-70, 30), hf=70,
             sq={"arm_u_b": 1.1, "arm_l_b": 1.1})
    rear = P(base, t=-8, hl=8, hip=13.2, lf=(5.5, 0.0), ra=(89, 90), la=(-65, 35), hf=85,
             sq={"arm_u_f": 1.1, "arm_l_f": 1.1})
    mid = P(base, t=-10, rh=(6.0, 20.5), lh=(7.0, 21.0))
    held = lambda s, d: P(s, t=s["t"] + 1, **{kk: (v[0] - d, v[1] - d) for kk, v in s.items() if kk in ("la", "ra") and v[0] > 0})
    return [
        k(0, GUARD, ease="In"),
        k(4, P(GUARD, t=2, hip=13.4, rh=(-2.0, 15.0), lh=(-1.0, 16.0)), ease="In"),
        k(7, lead, ease="Out"), k(8.5, held(lead, 3), ease="In"), k(9.5, mid, ease="In"),
        k(11, rear, ease="Out"), k(12.5, held(rear, 3), ease="In"), k(13.5, mid, ease="In"),
        k(15, lead, ease="Out"), k(16.5, held(lead, 3), ease="In"), k(17.5, mid, ease="In"),
        k(19, rear, ease="Out"), k(m.e, held(rear, 2)),
        settle(m, P(GUARD, t=-8)),
        k(m.L, GUARD),
    ]


@clip("ki_beam", "ki_beam: a long charge with both hands raised overhead and the body arched back, then a wide horse stance, both palms thrust out together at chest height and held there")
def _(m):
    horse = dict(hip=11.2, lf=(7.5, 0.0), rf=(-7.5, 0.0))
    fire = P(GUARD, t=-18, hl=14, ra=(89, 90), la=(91, 92), **horse,
             sq={"arm_u_f": 1.1, "arm_l_f": 1.1, "arm_u_b": 1.1, "arm_l_b": 1.1})
    return [
        k(0, GUARD, ease="In"),
        k(5, P(GUARD, t=6, hl=-8, hip=13.4, rh=(-6.5, 31.0), lh=(-5.0, 32.0))),
        k(12, P(GUARD, t=12, hl=-10, hip=13.6, rf=(-6.0, 0.6), rh=(-9.0, 30.0), lh=(-7.5, 31.0),
                sq={"torso": 1.04}), ease="In"),
        k(m.s - 2, P(GUARD, t=2, hl=-4, hip=12.6, rf=(-6.8, 0.4), rh=(-2.0, 33.5), lh=(-0.5, 34.0)),
          ease="Linear"),
        k(m.s, fire, ease="Out"),
        k(25, P(fire, t=-19, ra=(88, 89), la=(90, 91))),
        k(m.e, fire),
        settle(m, P(GUARD, t=-10, hip=12.8)),
        k(m.L, GUARD),
    ]


@clip("vanish", "vanish: drops into a deep crouch and is gone, reappears low beside the foe and springs up out of the crouch, the straight lead arm swinging up from the knee to the chin, the rear arm flung back")
def _(m):
    # The strike rises from the floor: coiled low with the lead fist at the knee, then the body uncoils
    # onto the straight rear leg and the straight lead arm swings up from the knee, well out before the
    # face, to the chin and stays level there, reaching furthest in the hitting frames; the rear arm is
    # thrown down behind for balance (unlike the uppercut's bent arm close in).
    coil = P(GUARD, t=-30, hl=8, hip=9.6, rf=(-7.0, 0.5), lf=(5.5, 0.0), la=(0, 50), ra=(20, 150))
    strike = P(GUARD, t=-20, hl=20, hip=13.0, rf=(-8.5, 1.8), lf=(5.5, 0.0), la=(98, 98),
               ra=(-50, -35))
    return [
        k(0, GUARD, ease="In"),
        k(3, P(GUARD, t=-26, hl=-4, hip=9.8, rf=(-6.0, 0.5), rh=(3.0, 12.0), lh=(5.0, 12.5)), ease="Hold"),
        k(7, coil, ease="In"),
        k(m.s, strike, ease="Out"),
        k(m.e, P(strike, t=-20, hip=13.2, la=(96, 96), ra=(-60, -45))),
        settle(m, P(GUARD, t=-6, hip=13.4)),
        k(m.L, GUARD),
    ]


@clip("aura_burst", "aura_burst: coils up with the arms crossed, then bursts open, arms flung wide")
def _(m):
    burst = P(GUARD, t=8, hl=10, hip=13.5, lf=(6.0, 0.0), rf=(-7.5, 0.0), la=(125, 125), ra=(-135, -128),
              sq={"torso": 1.08})
    return [
        k(0, GUARD, ease="In"),
        k(5, P(GUARD, t=-20, hl=-10, hip=12.0, rf=(-6.9, 0.3), rh=(4.0, 17.0), lh=(3.0, 16.5),
               sq={"torso": 0.95})),
        k(m.s, burst, ease="Out"),
        k(m.e, P(burst, t=6)),
        settle(m, P(GUARD, t=-6)),
        k(m.L, GUARD),
    ]


@clip("ki_bomb", "ki_bomb: both hands raise a growing ball overhead, lean back, then hurl it forward")
def _(m):
    # Overhead the hands stand behind the crown, clear of the face; at the release both arms shoot out
    # straight and level at the chest, well below the chin, the body thrown forward over a long step.
    up = P(GUARD, t=6, hl=8, rf=(-6.9, 0.3), rh=(-6.0, 30.5), lh=(-4.0, 31.5))
    throw = P(GUARD, t=-20, hl=12, hip=12.8, rf=(-8.0, 1.5), lf=(6.0, 0.0), rh=(13.0, 21.0), lh=(13.5, 21.8))
    return [
        k(0, GUARD, ease="In"),
        k(6, up),
        k(15, P(up, t=14, hl=12, rh=(-8.0, 28.5), lh=(-6.5, 29.5), sq={"torso": 1.05}), ease="In"),
        k(m.s, throw, ease="Out"),
        k(m.e, P(throw, t=-22, rh=(13.5, 19.5), lh=(14.0, 20.3))),
        settle(m, P(GUARD, t=-12)),
        k(m.L, GUARD),
    ]


@clip("hop_back", "hop_back: crouches and hops back, the upper body folded forward behind the guard")
def _(m):
    hop = P(GUARD, t=-22, rl=(45, -55), ll=(65, -45), rh=(5.0, 21.5), lh=(6.5, 22.0))
    return [
        k(0, GUARD, ease="In"),
        k(m.s, P(GUARD, t=-16, hip=12.0, rf=(-6.9, 0.3)), ease="In"),
        k(5, hop, dy=4, ease="Out"),
        k(8, P(hop, t=-20, rl=(35, -45), ll=(55, -35)), dy=4.5, ease="In"),
        k(10, P(hop, t=-20, rl=(5, -20), ll=(25, -15)), dy=1.5, ease="In"),
        k(m.e, P(GUARD, t=-18, hip=12.0, rf=(-7.5, 0.0), lf=(3.5, 0.0))),
        k(m.L, GUARD),
    ]


@clip("nose_whip", "nose_whip: the head draws back, then the whole body whips the head forward and down")
def _(m):
    whip = P(GUARD, t=-34, hl=-24, hip=12.0, rf=(-6.4, 2.6), ra=(-40, -20), la=(-30, -10))
    return [
        k(0, GUARD, ease="In"),
        k(5, P(GUARD, t=12, hl=18, hip=13.6, rf=(-6.9, 0.5), ra=(-20, 10), la=(-10, 20)), ease="In"),
        k(m.s, whip, ease="Out"),
        k(m.e, P(whip, t=-30, hl=-22)),
        settle(m, P(GUARD, t=-16)),
        k(m.L, GUARD),
    ]


# ---------------------------------------------------------------------------------------------------
# [SECTION] Clips: weapons
#
# The rear (front-layer) hand holds the weapon; `w` is the weapon's world angle (90 points it forward,
# 180 up, 0 down), written as one continuous sequence per clip so that a swing goes round the way it is
# meant to: a slash over the top from behind, a rising cut up from below. Each weapon's moves start from
# and end in its guard. Two-handed weapons put the lead hand on the haft (`grip2`).

def grip(sketch, rear, w, **over):
    """The sketch with the weapon hand at `rear` and the weapon at world angle `w`."""
    return P(sketch, rh=rear, w=w, **over)


def grip2(sketch, rear, w, d, **over):
    """The same for a two-handed weapon, the lead hand `d` further along the haft."""
    return P(sketch, rh=rear, w=w, lh=haft(rear, w, d), **over)


# --- Swords (swords, sticks, bats, crowbars, bottles; the magic sword's wave) ---

@clip("sword_slash", "sword_slash: upright on short steps, the blade goes up behind the head, then cuts down across the front")
def _(m):
    step = dict(hip=13.4, lf=(4.5, 0.0), rf=(-5.0, 0.4), lh=(3.0, 18.0))
    return [
        k(0, SWORD, ease="In"),
        k(3, grip(SWORD, (-1.0, 27.5), 210, t=4, hl=2, lh=(6.5, 19.0)), ease="In"),
        k(m.s, grip(SWORD, (8.5, 24.5), 135, t=-8, **step), ease="Linear"),
        k(m.s + 2, grip(SWORD, (9.5, 21.5), 95, t=-10, **step), ease="Linear"),
        k(m.e, grip(SWORD, (9.0, 17.5), 60, t=-12, **step), ease="Out"),
        settle(m, grip(SWORD, (6.5, 15.0), 45, t=-10, hip=13.2)),
        k(m.L, SWORD),
    ]


@clip("sword_backhand", "sword_backhand: the blade drops back behind, then sweeps under and cuts up on a rising diagonal from the hip on a long step in, and follows through high as the body comes up")
def _(m):
    step = dict(hip=12.5, lf=(7.5, 0.0), rf=(-7.0, 1.2))
    return [
        k(0, SWORD, ease="Linear"),
        k(3, grip(SWORD, (-3.5, 16.5), -95, t=6, lh=(8.0, 21.0)), ease="Linear"),
        k(m.s, grip(SWORD, (9.5, 16.5), 125, t=-16, lh=(2.0, 17.0), **step), ease="Linear"),
        k(m.e, grip(SWORD, (10.0, 17.0), 136, t=-12, lh=(1.5, 16.5), **step), ease="Out"),
        settle(m, grip(SWORD, (6.0, 21.0), 165, t=-4, hip=13.0)),
        k(m.L, SWORD),
    ]


@clip("sword_rise", "sword_rise: sunk low in a wide stance, the blade low behind, then cut straight up in front as the legs drive up onto the rear toes, the blade held high overhead with the arm up behind the face before it comes down")
def _(m):
    # Held high, the hand is straight over the shoulder, so that the arm and the blade stand behind the
    # face and over the head, not across the face.
    low = dict(hip=11.4, lf=(8.0, 0.0), rf=(-7.5, 0.6))
    return [
        k(0, SWORD, ease="In"),
        k(4, grip(SWORD, (-3.5, 16.5), -60, t=-20, lh=(6.5, 16.5), **low), ease="Linear"),
        k(m.s, grip(SWORD, (8.0, 18.0), 110, t=-10, hip=12.4, lf=(7.5, 0.0), rf=(-7.0, 1.5)), ease="Linear"),
        k(m.e, grip(SWORD, (5.0, 29.5), 178, t=8, hip=13.6, lh=(5.5, 24.0), lf=(6.5, 0.0), rf=(-6.5, 2.5)), ease="Out"),
        k(m.e + 1.5, grip(SWORD, (-3.0, 29.0), 180, t=8, hip=13.4, lh=(5.5, 23.0), lf=(6.5, 0.0), rf=(-6.5, 2.5))),
        k(m.e + 4, grip(SWORD, (-3.5, 28.5), 176, t=4, hip=13.4, lh=(5.0, 23.5))),
        settle(m, grip(SWORD, (6.0, 22.0), 150, t=-4)),
        k(m.L, SWORD),
    ]


@clip("sword_chop", "sword_chop: rises on the toes with the blade straight up and the body arched back, then lunges deep and chops down in front")
def _(m):
    lunge = dict(hip=11.2, lf=(8.5, 0.0), rf=(-10.0, 0.3))
    return [
        k(0, SWORD, ease="In"),
        k(5, grip(SWORD, (0.5, 31.0), 190, t=10, hl=-2, hip=14.0, rf=(-5.5, 1.2), lh=(5.0, 27.0))),
        k(7, grip(SWORD, (-0.5, 31.5), 200, t=12, hl=-2, hip=14.0, rf=(-5.5, 1.4), lh=(4.5, 27.5)), ease="In"),
        k(m.s, grip(SWORD, (9.5, 22.0), 110, t=-26, lh=(4.0, 16.5), **lunge), ease="Linear"),
        k(m.e, grip(SWORD, (10.0, 17.0), 75, t=-30, lh=(3.0, 15.5), **lunge), ease="Out"),
        settle(m, grip(SWORD, (7.0, 15.0), 50, t=-20, hip=12.2, lf=(7.0, 0.0))),
        k(m.L, SWORD),
    ]


@clip("sword_thrust", "sword_thrust: drawn back level at the hip, then driven straight out in a lunge")
def _(m):
    # The free arm swings back and down behind the body as the blade goes out, a fencer's lunge (held up
    # before the chest it drew the same outline as the palms pushed out in the ki blast).
    thrust = grip(SWORD, (10.5, 20.5), 90, t=-20, hip=12.2, lf=(8.0, 0.0), rf=(-8.5, 0.3), la=(-70, -45))
    return [
        k(0, SWORD, ease="In"),
        k(4, grip(SWORD, (-3.5, 16.0), 92, t=4, lh=(8.0, 21.5)), ease="In"),
        k(m.s, thrust, ease="Out"),
        k(m.e, P(thrust, t=-18)),
        settle(m, grip(SWORD, (6.0, 19.0), 110, t=-12, hip=12.8)),
        k(m.L, SWORD),
    ]


@clip("sword_sweep", "sword_sweep: drops low with the blade behind, then lunges out on the lead foot, the rear leg stretched straight back, and sweeps the blade along the floor in front, the free arm thrown up behind")
def _(m):
    # Not a squat: a long low lunge, the body stretched out over the lead knee and the free arm raised
    # behind for balance, so that the sweep reads apart from the chucks' crouched whirl.
    low = dict(ARMED_LEGS, t=-24, hl=4, hip=8.5, rf=(-5.5, 0.0), lf=(6.5, 0.0))
    lunge = dict(low, t=-32, hl=14, hip=8.6, rf=(-10.5, 0.0), lf=(8.5, 0.0), la=(200, 215))
    return [
        k(0, SWORD, ease="Linear"),
        k(3.5, grip(low, (-4.0, 13.0), -82, t=-18, hip=9.5, lh=(5.0, 15.0)), ease="Linear"),
        k(5.5, grip(lunge, (5.5, 16.0), 30, t=-22, hip=9.6, la=(120, 150)), ease="Linear"),
        k(m.s, grip(lunge, (9.5, 7.0), 80), ease="Linear"),
        k(m.e, grip(lunge, (8.5, 7.0), 110, t=-30), ease="Out"),
        settle(m, grip(SWORD, (6.0, 14.0), 120, t=-14, hip=11.5)),
        k(m.L, SWORD),
    ]


@clip("sword_spin", "sword_spin: turns right round on the lead foot, the blade coming round level to cut twice")
def _(m):
    cut = grip(SWORD, (10.0, 20.5), 92, t=-16, hip=12.8, lf=(6.0, 0.0), lh=(2.5, 19.0))
    return [
        k(0, SWORD, ease="In"),
        k(2.5, grip(SWORD, (-6.0, 25.0), 200, t=6, hip=12.9, lf=(2.0, 0.0), lh=(5.0, 20.0)), ease="Linear"),
        # The blade runs on one way round through the turn: upright as the body turns front-on (shown
        # turned from there), out behind in the back view, hanging as it comes front-on again, and up
        # into the level cut. While turned the picture is mirrored: a shrinking angle there turns the
        # same way round on screen as a growing one while facing.
        *whole_turn((4.5, 6, 7.5), front_on((1.5, 16.5), 180),
                    grip(P(SWORD, **BACK_LEGS), (6.5, 21.0), 90, t=-6, lh=(2.0, 20.0)),
                    front_on((2.5, 19.5), 0)),
        k(m.s, cut, ease="Linear"),
        k(m.s + 1.5, grip(cut, (9.5, 19.5), 70), ease="Linear"),
        k(m.s + 3, grip(cut, (10.0, 20.0), 95), ease="Linear"),
        k(m.e, grip(SWORD, (8.0, 23.0), 130, t=-12, hip=12.8, lf=(6.0, 0.0)), ease="Out"),
        settle(m, grip(SWORD, (5.5, 20.0), 140, t=-10)),
        k(m.L, SWORD),
    ]


@clip("magic_wave", "magic_wave: both hands raise the blade overhead, then it points straight out, the free palm pushing the wave")
def _(m):
    point = grip(SWORD, (10.0, 21.0), 90, t=-6, hl=0, hip=13.4, lf=(5.5, 0.0), rf=(-5.5, 0.3), la=(92, 92))
    return [
        k(0, SWORD, ease="In"),
        k(4, grip(SWORD, (2.0, 30.0), 185, t=8, hl=6, hip=13.6, lh=(3.0, 30.5)), ease="Linear"),
        k(m.s, point, ease="Out"),
        k(m.e, P(point, t=-4, la=(96, 96))),
        settle(m, grip(SWORD, (7.0, 20.0), 110, t=-6, la=(70, 110))),
        k(m.L, SWORD),
    ]


# --- Brightsabers (one to three stars) ---

@clip("saber_whirl", "saber_whirl: cuts down, turns right round with the blade running on down, behind and over the head, cuts down again")
def _(m):
    cut = grip(SABER, (9.0, 20.0), 80, t=-16, hip=12.8, lf=(6.0, 0.0), lh=(7.0, 20.0))
    back = P(SABER, **BACK_LEGS)
    return [
        k(0, SABER, ease="In"),
        k(4, grip(SABER, (1.0, 30.0), 200, t=6, lh=(2.0, 30.0)), ease="In"),
        k(m.s, cut, ease="Linear"),
        k(9, grip(cut, (8.0, 16.0), 40), ease="Linear"),
        # Turned, the blade runs on the same way round: down, behind, over the head.
        *spin_turn(10, 14, front_on((1.5, 20.5), 0, 2.2),
                   [grip2(back, (6.0, 16.0), 50, 2.2, t=-6), grip2(back, (5.0, 21.0), 110, 2.2, t=-2),
                    grip2(back, (2.5, 27.0), 155, 2.2, t=2)],
                   front_on((1.5, 27.0), 180, 2.2)),
        k(m.s + 8, grip(cut, (9.5, 21.0), 95), ease="Linear"),
        k(m.e, grip(cut, (8.0, 15.0), 45), ease="Out"),
        settle(m, grip(SABER, (5.0, 17.0), 120, t=-10)),
        k(m.L, SABER),
    ]


@clip("saber_double_spin", "saber_double_spin: low and wide, three level cuts, turning right round between them twice, the blade running on round")
def _(m):
    legs = dict(hip=12.0, lf=(7.0, 0.0), rf=(-7.0, 0.0))
    cut = grip(SABER, (10.0, 18.5), 92, t=-20, lh=(7.0, 18.0), **legs)
    follow = grip(cut, (7.5, 20.0), 50)
    # Front-on (drawn turned), the fists are out toward the foe at the waist, the blade hanging from
    # them past the lead knee, clear of the body and both legs, its point clear of the floor; coming
    # front-on again the fists are out before the chin, the blade rising from them ahead of the face.
    down = front_on((-8.3, 20.1), 0, 2.2, hip=12.4, rf=(3.5, 0.0), lf=(-3.0, 0.0), ra=(-150, -50))
    up = front_on((6.0, 21.0), 165, 2.2, hip=12.4)
    turned = P(SABER, **BACK_LEGS, t=-12)
    backs = [grip2(turned, (-4.0, 17.0), 50, 2.2), grip2(turned, (4.5, 19.5), 95, 2.2),
             grip2(turned, (2.5, 23.5), 150, 2.2)]
    # The wind-up draws the blade back level and low behind the hips, the fists then coming through
    # at the waist with it trailing; it rises only once the fists are ahead of the face, clear of the head.
    out = [k(0, SABER, ease="In"), k(3, grip(SABER, (-6.5, 17.5), 250, t=8, hip=12.6, lh=(2.0, 19.0)), ease="Linear"),
           k(6, grip(SABER, (4.0, 19.5), 248, t=2, hip=12.3, lh=(5.0, 19.5)), ease="Linear"),
           k(7, grip(SABER, (5.5, 20.0), 155, t=-8, hip=12.1, lh=(6.5, 19.5)), ease="Linear")]
    for hit in range(3):
        f = m.s + 8 * hit
        out.append(k(f, cut, ease="Linear"))
        if hit < 2:
            out.append(k(f + 1, follow, ease="Linear"))
            out += spin_turn(f + 2, f + 6, down, backs, up)
    out += [k(m.e, grip(follow, (7.0, 15.0), 60), ease="Out"), settle(m, grip(SABER, (5.0, 17.0), 130, t=-10)),
            k(m.L, SABER)]
    return out


@clip("saber_jump_spin", "saber_jump_spin: leaps with a rising cut, turns right round in the air, cuts again")
def _(m):
    air = dict(rl=(40, -40), ll=(60, -30))
    up = grip(P(SABER, **air), (8.0, 22.0), 120, t=-4, lh=(7.0, 21.0))
    return [
        k(0, SABER, ease="In"),
        # Crouched, the blade dropped low in front, its point clear of the floor; it rises as the legs drive.
        k(5, grip(SABER, (6.5, 16.5), 48, t=-16, hip=11.0, lh=(6.0, 16.0)), ease="Linear"),
        k(8, grip(P(SABER, **air), (7.0, 17.0), 70, t=-8, lh=(6.5, 16.5)), dy=5, ease="Linear"),
        k(m.s, up, dy=8, ease="Linear"),
        # Turned, the blade runs on the same way round: hanging as the body turns front-on (shown turned
        # from there), out behind in the back view, upright as it comes front-on again, then over the
        # top into the second cut.
        # Front-on the blade hangs from the fists held out toward the foe, and stands up from the
        # fists raised over the head, both times clear of the body.
        k(11, grip(up, (8.5, 21.0), 60), dy=9, ease="Linear"),
        k(12, front_on((-5.0, 21.0), 0, 2.2, ra=(-150, -50), rl=(10, -20), ll=(15, -20)), turn=True, dy=10, ease="Linear"),
        k(13, grip2(P(SABER, **air), (0.5, 18.5), 72, 2.2, t=-2), turn=True, dy=10.3, ease="Linear"),
        k(14, grip2(P(SABER, **air), (2.0, 20.5), 95, 2.2, t=-2), turn=True, dy=10.5, ease="Linear"),
        k(15, grip2(P(SABER, **air), (2.0, 22.0), 140, 2.2, t=-2), turn=True, dy=10.3, ease="Linear"),
        k(16, front_on((6.0, 23.5), 180, 2.2, rl=(10, -20), ll=(15, -20)), dy=10, ease="Linear"),
        k(18, grip(up, (9.5, 21.0), 100), dy=8, ease="Linear"),
        k(m.e, grip(up, (8.0, 17.0), 60), dy=7, ease="In"),
        k(24, grip(SABER, (6.0, 14.0), 80, t=-16, hip=11.2, rf=(-6.5, 0.0)), ease="Out"),
        k(m.L, SABER),
    ]


# --- Knives (and the broken bottle) ---

@clip("knife_jab", "knife_jab: a quick straight poke at the chest from the guard, the arm shooting out level and straight back, the body barely moving")
def _(m):
    # No step and hardly a lean: the fist tucks in by the ribs, then the arm runs out straight along the
    # blade's line at chest height; the free fist stays up on guard.
    # The shoulder comes forward with a little lean so that the straight arm reaches its full length.
    # The guard already holds the blade out, so the jab draws the fist back by the hip first, the body
    # upright, then leans well in over a stepped lead foot as the arm shoots out, the point far ahead.
    poke = grip(KNIFE, (12.0, 20.5), 90, t=-28, hip=12.3, lf=(7.0, 0.0), rf=(-9.0, 1.5), hl=10, la=(-40, 20),
                sq={"arm_u_f": 1.1, "arm_l_f": 1.1})
    return [
        k(0, KNIFE, ease="In"),
        k(2, grip(KNIFE, (0.5, 18.5), 90, t=-2, hip=13.2, la=(10, 60)), ease="Linear"),
        k(m.s, poke, ease="Hold"),
        k(m.e, P(poke, t=-26), ease="Out"),
        settle(m, grip(KNIFE, (5.5, 18.0), 96, t=-12)),
        k(m.L, KNIFE),
    ]


@clip("knife_slash", "knife_slash: the body turns away with the blade swung far round behind the back at the shoulder, then the arm sweeps it round in a wide arc slanting down through the foe, the point up ahead of the face and then down ahead of the belly, and on across the body, the body turning with it and the point trailing back")
def _(m):
    # A slanting cut seen from the side: wound up, the knife hand is out behind the back at shoulder
    # height with the point aimed back and the body leant back away; the arm sweeps round through the
    # front with the blade slanting up ahead of the face on the first hitting frame and down ahead of the
    # belly on the second (apart from the jab's level point), and on across the body, turned in over the
    # lead foot, the point trailing back. The free arm swings the other way.
    return [
        k(0, KNIFE, ease="Linear"),
        k(1, grip(KNIFE, (0.5, 18.5), 175, t=-2, hl=2, la=(80, 100)), ease="Linear"),
        k(2, grip(KNIFE, (-5.5, 20.0), 255, t=4, hl=0, hip=13.4, la=(110, 120)), ease="Linear"),
        k(3, grip(KNIFE, (4.0, 20.0), 170, t=-6, hl=2, hip=13.2, la=(40, 70)), ease="Linear"),
        k(m.s, grip(KNIFE, (9.0, 21.5), 130, t=-15, hl=6, hip=13.0, lf=(5.5, 0.0), la=(-20, 20)),
          ease="Linear"),
        k(m.s + 1, grip(KNIFE, (9.5, 18.5), 55, t=-24, hl=8, hip=12.8, lf=(6.5, 0.0), la=(-40, 10)),
          ease="Linear"),
        k(m.e, grip(KNIFE, (7.0, 17.0), 10, t=-28, hl=8, hip=12.8, lf=(6.5, 0.0), la=(-50, 0)), ease="Out"),
        k(m.e + 2, grip(KNIFE, (4.5, 17.5), -45, t=-24, hl=6, hip=13.0, lf=(6.5, 0.0), la=(-40, 10))),
        settle(m, grip(KNIFE, (5.0, 17.5), 70, t=-16, hip=12.9)),
        k(m.L, KNIFE),
    ]


@clip("knife_hook", "knife_hook: crouching, the blade drops back low behind the hip, then hooks up from below in front and on up past the head as the body rises on the toes")
def _(m):
    return [
        k(0, KNIFE, ease="In"),
        # Sunk low, the blade down by the rear hip, tipped back behind the leg; then it climbs up the front,
        # out ahead at the chest on the hit and on up over the head, the body straightening and rising.
        k(1.5, grip(KNIFE, (-2.5, 12.0), -125, t=-22, hl=10, hip=11.2, lf=(6.0, 0.0), lh=(5.5, 21.0)),
          ease="Linear"),
        k(m.s, grip(KNIFE, (8.5, 17.5), 140, t=-10, hl=6, hip=12.6, lf=(6.0, 0.0), lh=(3.0, 21.0)), ease="Linear"),
        k(m.e, grip(KNIFE, (7.5, 23.0), 165, t=2, hl=0, hip=13.8, lh=(2.0, 20.0)), ease="Out"),
        k(m.e + 2, grip(KNIFE, (4.5, 27.0), 190, t=6, hl=0, hip=13.8, lh=(2.0, 20.0))),
        settle(m, grip(KNIFE, (5.0, 19.0), 120, t=-8)),
        k(m.L, KNIFE),
    ]


@clip("knife_stab", "knife_stab: the knife raised high over the head, point forward, on the toes; then driven down overhand into the body as the lead foot steps in and the body bends over it")
def _(m):
    # Overhand: the fist climbs above the head, the blade standing up and forward; on the hit the arm has
    # come down in front, the point driven forward and down into the body, the body bent in behind it.
    stab = grip(KNIFE, (11.0, 18.0), 70, t=-30, hl=10, hip=12.2, lf=(8.0, 0.0), rf=(-7.5, 1.0), la=(-30, 20))
    return [
        k(0, KNIFE, ease="In"),
        k(2.5, grip(KNIFE, (1.0, 31.0), 160, t=6, hl=0, hip=13.6, lh=(6.0, 22.0)), ease="In"),
        k(m.s - 1, grip(KNIFE, (8.5, 23.5), 105, t=-14, hl=4, hip=13.0, lf=(6.5, 0.0), la=(40, 80)), ease="Linear"),
        k(m.s, stab, ease="Hold"),
        k(m.e, P(stab, rh=(10.5, 16.5), w=55, t=-32), ease="Out"),
        settle(m, grip(KNIFE, (6.0, 16.0), 90, t=-22, hip=12.4, lf=(7.0, 0.0))),
        k(m.L, KNIFE),
    ]


# --- Nunchucks (the free stick swings on its own as the hand moves) ---

@clip("nun_whip", "nun_whip: leaning in, the fist cocked back at the shoulder with the chucks trailing behind flicks straight out at shoulder height, the arm snapping out level, the free arm flung back behind the hip")
def _(m):
    # High and straight out all through: the fist goes from the shoulder to arm's length level with the
    # shoulder, so that the stick is flung out ahead of the face rather than swung low by the belt.
    body = dict(t=-16, hl=12, hip=12.8, lf=(7.0, 0.0), rf=(-6.5, 0.3), la=(-50, -20))
    out = grip(CHUCKS, (12.5, 22.0), 95, **body, sq={"arm_u_f": 1.1, "arm_l_f": 1.1})
    return [
        k(0, CHUCKS, ease="In"),
        k(1, grip(CHUCKS, (2.0, 21.5), 240, **dict(body, t=-6, lf=(5.0, 0.0), la=(-10, 30))), ease="Linear"),
        k(m.s, out, ease="Linear"),
        k(m.s + 1, grip(out, (12.8, 22.6), 110), ease="Linear"),
        k(m.e, grip(out, (12.0, 21.5), 80), ease="Out"),
        settle(m, grip(CHUCKS, (7.0, 19.0), 90, t=-10, hip=12.8)),
        k(m.L, CHUCKS),
    ]


@clip("nun_spin", "nun_spin: the chucks swung in one wide circle in front, up from under the belt, out at arm's length and over the head, the free arm flung back, then the body spins right round on the lead foot with the chucks carried round it, and back to guard")
def _(m):
    body = dict(t=-12, hl=6, hip=12.4, rf=(-5.0, 0.3), lf=(4.5, 0.0), lh=(4.0, 26.0))
    low = P(CHUCKS, **body)
    # The circle in front, a key every two frames; then one whole turn, the stick running on one way
    # round the body: up before the chest as the body turns front-on (shown turned from there), out
    # behind it in the back view, hanging as it comes front-on again, and out in front into the guard.
    # While turned, the picture is mirrored (a growing angle turns the same way as a shrinking one).
    turned = P(CHUCKS, **BACK_LEGS, t=-4, la=(-20, 40))
    return [
        k(0, CHUCKS, ease="In"),
        k(1, grip(low, (1.5, 14.5), -10, t=-4, la=(-30, 0)), ease="Linear"),
        # One wide circle in front through the hitting frames: the body leaning in behind the front arm
        # held out low at full length, so that the whirling chucks circle out beyond the chest below
        # the chin rather than over the torso.
        k(m.s, grip(low, (12.5, 14.0), 50, t=-26, hip=11.8, la=(-45, -5)), ease="Linear"),
        k(m.s + 2, grip(low, (14.0, 14.5), 95, t=-30, hip=11.8, la=(-50, -10), sq={"arm_u_f": 1.1}), ease="Linear"),
        k(m.s + 4, grip(low, (13.5, 15.0), 112, t=-28, hip=12.2, la=(-40, 0), sq={"arm_u_f": 1.1}), ease="Linear"),
        k(m.e + 1, front_on((1.5, 20.0), 180, lead=(-5.0, 16.0)), turn=True, ease="Linear"),
        k(m.e + 3, grip(turned, (7.5, 21.0), 90), turn=True, ease="Linear"),
        k(m.e + 5, front_on((1.5, 18.5), 0, lead=(-2.5, 15.5))),
        k(m.L, CHUCKS),
    ]


@clip("nun_sweep", "nun_sweep: drops into a deep crouch over the lead knee and whirls the chucks round low and level at the shins, the fist carried from behind the rear knee out past the lead foot")
def _(m):
    # The free arm swung back behind for balance, out of the whirling chucks' way; the fist stays at
    # knee height through the hitting frames, moving forward along the floor with the stick level.
    low = dict(ARMED_LEGS, t=-40, hl=16, hip=8.0, rf=(-5.5, 0.0), lf=(7.0, 0.0), la=(-80, -50))
    return [
        k(0, CHUCKS, ease="In"),
        k(1, grip(low, (3.0, 10.5), -40, t=-30, hip=9.0, la=(-30, 0)), ease="Linear"),
        k(m.s, grip(low, (7.5, 6.5), 80), ease="Linear"),
        k(m.s + 2, grip(low, (9.5, 6.5), 95), ease="Linear"),
        k(m.e, grip(low, (8.5, 7.0), 110), ease="Out"),
        settle(m, grip(CHUCKS, (5.0, 16.0), 120, t=-16, hip=11.0)),
        k(m.L, CHUCKS),
    ]


@clip("nun_smash", "nun_smash: up on the toes and arched back, the fist raised straight up over the head with the chucks hanging behind it, then driven down in front through the foe as the body folds over the lead knee")
def _(m):
    return [
        k(0, CHUCKS, ease="In"),
        k(1, grip(CHUCKS, (5.0, 28.2), 195, t=8, hl=-4, hip=13.9, rf=(-5.5, 1.2), lh=(5.0, 20.0)), ease="Linear"),
        # The blow comes down through the hitting frames: the fist high above the brow with the chucks
        # flung on ahead of it and down, then the fist before the chest, and on down over the lead knee.
        k(m.s, grip(CHUCKS, (10.5, 25.0), 125, t=-12, hl=-2, hip=13.6, lh=(5.5, 20.0),
                    sq={"arm_u_f": 1.1, "arm_l_f": 1.1}), ease="Linear"),
        k(m.s + 1, grip(CHUCKS, (12.5, 17.0), 25, t=-28, hl=4, hip=11.8, lf=(6.5, 0.0), lh=(5.0, 15.0)),
          ease="Linear"),
        k(m.e, grip(CHUCKS, (9.5, 13.5), 15, t=-38, hl=4, hip=11.0, lf=(7.0, 0.0), lh=(4.0, 12.0)), ease="Out"),
        settle(m, grip(CHUCKS, (6.0, 15.0), 70, t=-26, hip=11.6, lf=(6.5, 0.0))),
        k(m.L, CHUCKS),
    ]


# --- Throws and guns ---

@clip("stone_throw", "stone_throw: the lead knee comes up as the arm cocks far back, then the foot strides out and the arm whips over and lets go")
def _(m):
    return [
        k(0, THROW, ease="In"),
        k(5, grip(THROW, (-7.0, 25.0), 220, t=10, hl=0, hip=13.8, rf=(-3.5, 0.0), ll=(100, 20), lh=(7.0, 24.0)), ease="In"),
        k(m.s - 1.5, grip(THROW, (1.5, 29.0), 170, t=-8, hip=13.0, lf=(7.0, 0.5), rf=(-7.0, 0.5), lh=(3.0, 17.0)),
          ease="Linear"),  # the arm whips over the top
        # Let go with the arm out straight ahead of the face at shoulder height; it follows through
        # forward and down, still reaching out.
        k(m.s, grip(THROW, (12.0, 22.0), 95, t=-18, hw=2, hip=12.4, lf=(8.0, 0.0), rf=(-8.0, 1.5), lh=(1.0, 16.0),
                    sq={"arm_u_f": 1.1, "arm_l_f": 1.1}), ease="Linear"),
        k(m.e, grip(THROW, (11.0, 17.5), 70, t=-26, hip=12.0, lf=(8.0, 0.0), rf=(-8.0, 2.5), lh=(1.0, 15.0)), ease="Out"),
        settle(m, grip(THROW, (4.0, 18.0), 100, t=-12, lh=(5.0, 19.0))),
        k(m.L, THROW),
    ]


@clip("pistol_shot", "pistol_shot: a step in on the lead foot, the body upright, the arm locks out straight at the shoulder with the lead hand under the wrist, fires, the gun kicks up at the wrist with the recoil as the body rocks back, comes back down")
def _(m):
    # The arm straight out from the shoulder, squished long, the gun a hand's length ahead of the face;
    # the lead hand cups the wrist. The recoil tips the barrel up a little and rocks the body back, and
    # the arm stays out.
    aim = grip(PISTOL, (12.0, 22.2), 90, t=-16, hw=6, hip=13.4, lf=(7.5, 0.0), rf=(-6.5, 0.5), lh=(9.5, 20.8),
               sq={"arm_u_f": 1.1, "arm_l_f": 1.1, "arm_u_b": 1.1})
    return [
        k(0, PISTOL, ease="In"),
        k(3, aim, ease="Hold"),
        k(m.s, aim, ease="Hold"),
        k(m.e - 0.5, aim, ease="Out"),  # level through the shot; the kick comes after it
        k(m.e + 1, grip(aim, (10.5, 24.6), 122, t=-4, hw=12, lh=(8.0, 21.0)), ease="Out"),
        k(m.e + 3, grip(aim, (11.0, 23.6), 108, t=-8, hw=8, lh=(8.5, 21.0))),
        settle(m, grip(PISTOL, (9.5, 21.0), 96, t=-6)),
        k(m.L, PISTOL),
    ]


@clip("rifle_blast", "rifle_blast: drops to the rear knee with the rifle at the shoulder; the blast throws the barrel up and the body back, and it stands again")
def _(m):
    kneel = dict(hip=9.0, lf=(5.5, 0.0), rl=(-6, -96))
    aim = grip2(RIFLE, (3.0, 19.0), 90, 6.5, t=-4, **kneel)
    kick = grip2(RIFLE, (1.5, 20.0), 110, 6.5, t=8, hl=8, **kneel)
    return [
        k(0, RIFLE, ease="In"),
        k(5, aim, ease="Hold"),
        k(m.s, aim, ease="Hold"),
        k(m.e - 0.5, aim, ease="Out"),  # level through the shot; the kick comes after it
        k(m.e, kick, ease="Out"),
        k(m.e + 3, P(kick, t=4, w=104)),
        k(m.e + 9, grip2(RIFLE, (2.5, 19.5), 95, 6.5, t=-8, hip=11.4, lf=(5.5, 0.0), rf=(-6.0, 0.8))),
        k(m.L, RIFLE),
    ]


@clip("laser_bolt", "laser_bolt: upright and narrow, the sights raised to the eye, held still; the bolt barely kicks")
def _(m):
    sight = grip2(RIFLE, (4.0, 24.0), 90, 6.5, t=-2, hl=-8, hip=13.6, lf=(3.5, 0.0), rf=(-4.5, 0.3))
    return [
        k(0, RIFLE, ease="In"),
        k(3, P(sight, w=86), ease="Out"),
        k(m.s - 1, sight, ease="Hold"),
        k(m.s, sight, ease="Out"),
        k(m.e, P(sight, w=97, t=0), ease="Out"),
        k(m.e + 6, P(sight, w=92), ease="In"),
        k(m.L, RIFLE),
    ]


# --- Long sticks (held in the middle for jabs and butts, at the end for the long swing and lunge) ---

@clip("pole_jab", "pole_jab: crouched, the front end of the pole jabs forward and down at the knees")
def _(m):
    jab = grip2(POLE, (6.0, 14.0), 75, 6.0, t=-24, hip=11.8, lf=(6.5, 0.0), rf=(-7.0, 0.5))
    return [
        k(0, POLE, ease="In"),
        k(3, grip2(POLE, (-1.5, 15.0), 88, 6.0, t=-10, hip=12.4), ease="Linear"),
        k(m.s, jab, ease="Out"),
        k(m.e, P(jab, t=-23)),
        settle(m, grip2(POLE, (3.0, 16.0), 95, 6.0, t=-14, hip=12.4)),
        k(m.L, POLE),
    ]


@clip("pole_butt", "pole_butt: the pole dips, then its end swings up from below into the chin")
def _(m):
    return [
        k(0, POLE, ease="In"),
        k(3, grip2(POLE, (3.0, 16.0), 200, -3.0, t=-10, hip=12.6), ease="Linear"),
        k(m.s, grip2(POLE, (6.0, 19.5), 290, 6.0, t=-4, hip=13.0), ease="Linear"),
        k(m.e, grip2(POLE, (6.5, 21.0), 280, 6.0, t=2, hip=13.2), ease="Out"),
        settle(m, grip2(POLE, (3.0, 18.0), 200, 6.0, t=-6)),
        k(m.L, POLE),
    ]


@clip("pole_swing", "pole_swing: up on the toes, the pole goes high behind and comes over in a huge arc to point at the ground")
def _(m):
    tall = dict(hip=13.8, lf=(5.0, 0.0), rf=(-5.5, 2.5))
    return [
        k(0, POLE, ease="In"),
        k(5, grip2(POLE, (-5.0, 26.5), 212, 3.0, t=12, hl=2, hip=13.4), ease="In"),
        k(m.s, grip2(POLE, (8.5, 25.5), 140, 3.0, t=-10, **tall), ease="Linear"),
        k(m.s + 2, grip2(POLE, (9.5, 23.0), 100, 3.0, t=-12, **tall), ease="Linear"),
        k(m.e, grip2(POLE, (10.0, 21.0), 55, 3.0, t=-14, **tall), ease="Out"),
        k(m.e + 3, grip2(POLE, (9.5, 20.0), 48, 3.0, t=-16, **tall)),
        settle(m, grip2(POLE, (6.0, 17.0), 80, 3.0, t=-12, hip=13.2)),
        k(m.L, POLE),
    ]


@clip("pole_lunge", "pole_lunge: held at its end in one hand, a long fencing lunge, the free arm flung back")
def _(m):
    lunge = grip(POLE, (11.0, 15.5), 92, t=-26, hip=11.4, lf=(9.0, 0.0), rf=(-10.0, 0.5), la=(-50, -30))
    return [
        k(0, POLE, ease="In"),
        k(5, grip2(POLE, (-5.0, 14.0), 92, 3.0, t=-4, hip=12.2)),
        k(m.s - 2, grip(POLE, (-4.0, 15.0), 92, t=-8, hip=12.0, la=(-20, 20)), ease="Linear"),
        k(m.s, lunge, ease="Out"),
        k(m.e, P(lunge, t=-24)),
        settle(m, grip2(POLE, (3.0, 16.0), 95, 5.0, t=-12, hip=12.6)),
        k(m.L, POLE),
    ]


# --- War axe ---

@clip("axe_swing", "axe_swing: the axe goes up behind the shoulder, the hips turn on the rear heel, and it cuts down across to the lead knee")
def _(m):
    step = dict(lf=(6.5, 0.0), rf=(-5.5, 2.5))
    return [
        k(0, AXE, ease="In"),
        k(4, grip2(AXE, (-1.0, 28.0), 200, 3.5, t=5, hl=2), ease="In"),
        k(m.s, grip2(AXE, (8.0, 24.0), 135, 3.5, t=-18, hip=12.7, **step), ease="Linear"),
        k(m.s + 2, grip2(AXE, (9.0, 21.0), 100, 3.5, t=-24, hip=12.5, **step), ease="Linear"),
        k(m.e + 1, grip2(AXE, (7.0, 16.0), 40, 3.5, t=-28, hip=12.2, **step), ease="Out"),
        settle(m, grip2(AXE, (6.0, 15.0), 60, 3.5, t=-20, hip=12.5)),
        k(m.L, AXE),
    ]


@clip("axe_hook", "axe_hook: the axe drops low behind, then hooks up from below and lifts the foe, both feet planted, the rear heel rising as the hips turn in")
def _(m):
    return [
        k(0, AXE, ease="In"),
        k(4, grip2(AXE, (-3.0, 17.5), -60, 3.5, t=-18, hip=11.6, lf=(6.5, 0.0)), ease="Linear"),
        k(5.5, grip2(AXE, (6.0, 20.0), 36, 3.5, t=-14, hip=12.2, lf=(5.5, 0.0)), ease="Linear"),  # under, the head clear of the floor
        k(m.s, grip2(AXE, (8.0, 18.0), 120, 3.5, t=-10, hip=13.0, lf=(4.0, 0.0), rf=(-7.0, 1.2)), ease="Linear"),
        k(m.e, grip2(AXE, (6.0, 27.0), 170, 3.5, t=2, hip=13.6, lf=(3.0, 0.0), rf=(-6.0, 2.0)), ease="Out"),
        settle(m, grip2(AXE, (3.0, 19.0), 155, 4.0, t=-4, rf=(-5.0, 1.0))),
        k(m.L, AXE),
    ]


@clip("axe_cleave", "axe_cleave: the axe is lifted high over the head, held, then brought down with everything")
def _(m):
    high = grip2(AXE, (-1.0, 31.0), 210, 3.0, t=10, hl=2, sq={"torso": 1.05})
    return [
        k(0, AXE, ease="In"),
        k(6, high),
        k(9, P(high, t=12), ease="In"),
        k(m.s, grip2(AXE, (8.5, 24.0), 125, 3.5, t=-24, hip=12.3, lf=(7.0, 0.0), sq={"torso": 0.95}),
          ease="Linear"),
        k(m.e, grip2(AXE, (9.5, 17.5), 70, 3.5, t=-30, hip=12.0, lf=(7.0, 0.0)), ease="Out"),
        settle(m, grip2(AXE, (6.5, 12.5), 40, 3.5, t=-22, hip=12.2, lf=(7.0, 0.0))),
        k(m.L, AXE),
    ]


@clip("axe_whirl", "axe_whirl: the axe goes back behind the head, the body turns its back to the foe as the axe comes over and out at it at head height, sweeping on down ahead of the body through the hits, then turns front-on again as the axe runs down, back and up over the top, and it comes out in front again")
def _(m):
    # The axe turns one way all through, one and a half turns on screen: from behind the head over the
    # top, out toward the foe and sweeping on down ahead of the body, down in front, back, up over the
    # head and out in front. The body turns right round on the lead foot meanwhile: front-on with the
    # axe upright as it turns its back (shown turned from there), the back view through all the hits
    # (the hands reaching out behind it toward the foe, the head always out ahead), front-on again with
    # the axe hanging as it faces the foe once more, after the hits.
    # While turned, the picture is mirrored: a growing angle turns the same way round on screen as a
    # shrinking one while facing.
    turned = P(AXE, **BACK_LEGS)
    return [
        k(0, AXE, ease="In"),
        k(4, grip2(AXE, (-7.5, 21.0), 265, 3.5, t=8, lf=(3.0, 0.0)), ease="Linear"),
        k(7, front_on((2.5, 19.5), 180, 3.0), turn=True, ease="Linear"),
        k(m.s, grip2(turned, (-8.0, 18.5), 250, 3.0, t=-6), turn=True, ease="Linear"),
        k(m.s + 3, grip2(turned, (-8.5, 20.5), 268, 3.0, t=-8), turn=True, ease="Linear"),
        k(m.e - 1, grip2(turned, (-8.0, 19.5), 300, 3.0, t=-8), turn=True, ease="Linear"),
        k(m.e + 1, front_on((2.0, 20.5), 350, 3.0), ease="Linear"),
        k(m.e + 4, grip2(AXE, (0.5, 25.5), 180, 3.0, t=2, lf=(4.0, 0.0)), ease="Linear"),
        settle(m, grip2(AXE, (3.0, 21.0), 160, 3.5, t=-4)),
        k(m.L, AXE),
    ]


# --- Double-bladed saber (the three-star brightsaber) ---

@clip("twin_slash", "twin_slash: the front blade goes up behind, then cuts down across the front")
def _(m):
    return [
        k(0, TWIN, ease="In"),
        k(3, grip2(TWIN, (0.0, 27.0), 200, 1.8, t=4), ease="Linear"),
        k(m.s, grip2(TWIN, (9.0, 19.0), 80, 1.8, t=-16, hip=12.8, lf=(6.0, 0.0)), ease="Linear"),
        k(m.e, grip2(TWIN, (8.5, 16.0), 65, 1.8, t=-18, hip=12.6, lf=(6.0, 0.0)), ease="Out"),
        settle(m, grip2(TWIN, (5.0, 16.0), 80, 1.8, t=-10)),
        k(m.L, TWIN),
    ]


@clip("twin_reverse", "twin_reverse: the staff turns the other way, the back blade coming up and over in front")
def _(m):
    return [
        k(0, TWIN, ease="In"),
        k(3, grip2(TWIN, (4.0, 18.0), 150, 1.8, t=-8), ease="Linear"),
        k(m.s, grip2(TWIN, (9.0, 17.0), 290, 1.8, t=-14, hip=12.9, lf=(6.0, 0.0)), ease="Linear"),
        k(m.e, grip2(TWIN, (9.0, 17.0), 265, 1.8, t=-12, hip=12.9, lf=(6.0, 0.0)), ease="Out"),
        settle(m, grip2(TWIN, (5.0, 18.0), 200, 1.8, t=-8)),
        k(m.L, TWIN),
    ]


@clip("twin_twirl", "twin_twirl: the staff spins a whole turn in front, the blades cutting three times")
def _(m):
    twirl = lambda w: grip2(TWIN, (8.0, 20.0), w, 1.8, t=-12, hip=12.9, lf=(6.0, 0.0))
    return [
        k(0, TWIN, ease="In"),
        k(3, grip2(TWIN, (5.0, 19.0), 40, 1.8, t=-10), ease="In"),
        k(m.s, twirl(100), ease="Linear"),
        k(m.s + 3, twirl(220), ease="Linear"),
        k(m.s + 6, twirl(340), ease="Linear"),
        k(m.e, twirl(460), ease="Hold"),  # a whole turn on from the start
        k(m.e + 1, twirl(100), fresh=True),  # the same pose, the turn taken back
        settle(m, grip2(TWIN, (6.0, 18.5), 90, 1.8, t=-10)),
        k(m.L, TWIN),
    ]


@clip("twin_cyclone", "twin_cyclone: turns right round twice on the lead foot, the staff turning on one way an eighth of a turn a frame: a slanting cut on each hit, facing the foe and with the back turned to it, the staff level and then upright as the body turns through front-on, then running on more slowly into the guard")
def _(m):
    # Hits come every four frames from the first: facing the foe at s and s + 8, the back turned to it
    # at s + 4 and s + 12. The body turns as the other spins do, front-on between the hits, a key every
    # two frames. The staff, seen on screen, turns on one way at an even eighth of a turn a frame (half a
    # turn of the double blade every 8 frames looks the same as a whole one): slanting across the body
    # in each cut, level as the body turns front-on with the back coming round, slanting the other way
    # with the back turned, upright at the hip as the body turns front-on to face again. The picture
    # flips only while the staff stands level or upright, which look the same mirrored, so the flips do
    # not move it, and the hands sit there where the frames on either side of the flip, one of them
    # mirrored, put them in a line (a quarter of the way from the key after to the key before, behind
    # the hip); upright, the body leans in away from the staff. While turned the picture is mirrored, so those keys give the angle the other way
    # round (the angle grows as the staff turns on, on screen). After the last cut it runs on more
    # slowly, dips past the guard and rises into it.
    cut = grip2(TWIN, (9.0, 19.5), 135, 1.8, t=-14, hip=12.6, lf=(6.5, 0.0), rf=(-6.8, 0.8))
    turned = P(TWIN, **BACK_LEGS, t=-6)
    out = [k(0, TWIN, ease="InOut"),
           k(3, grip2(TWIN, (-4.0, 15.5), 118, 1.8, t=6, hip=13.0, lf=(3.0, 0.0)), ease="In")]
    for f in (m.s, m.s + 8):
        out += [k(f, cut, ease="Linear"),
                k(f + 2, front_on((-1.0, 18.0), 90, 1.8, hip=12.9), turn=True, ease="Linear"),
                k(f + 4, grip2(turned, (4.5, 19.0), 135, 1.8, t=-10), turn=True, ease="Linear"),
                k(f + 6, front_on((-1.0, 15.5), 180, 1.8, hip=12.9, t=-10), ease="Linear")]
    out += [k(m.e, cut, ease="Out"),
            k(m.e + 4, grip2(TWIN, (6.0, 16.5), 88, 1.8, t=-10, hip=12.8, lf=(5.5, 0.0)), ease="InOut"),
            k(m.e + 7, grip2(TWIN, (4.5, 18.0), 106, 1.8, t=-5)),
            k(m.L, TWIN)]
    return out


# --- Spears and halberds ---

def spear_poke(reach_x, z, t, hip, lunge):
    """The spear driven out to (reach_x, z) from the rear hand, the lead hand further along it."""
    legs = dict(lf=(5.0 + lunge, 0.0), rf=(-6.2 - lunge * 0.8, 0.3))
    return grip2(SPEAR, (reach_x, z), 92, 6.0, t=t, hip=hip, **legs)


@clip("spear_jab", "spear_jab: square on the spot from the guard, the body held still, the arms snap the spear out level at the chest and straight back")
def _(m):
    # Only the arms move: the torso, the head and the feet stay as on guard while the hands draw in a
    # little and snap out along the haft's line; the lean and the drive of the legs are the thrust's.
    # Out, both arms are straight: the rear fist is well ahead of the chest and the lead hand reaches
    # far along the haft, so that the spear stands a long way out past its guard.
    still = dict(t=-8, hl=4, hip=13.2)
    jab = grip2(SPEAR, (9.6, 18.2), 92, 2.8, **still,
                sq={"arm_u_f": 1.1, "arm_l_f": 1.1, "arm_u_b": 1.1, "arm_l_b": 1.1})
    return [
        k(0, SPEAR, ease="In"),
        k(3, grip2(SPEAR, (-1.5, 16.5), 94, 7.0, **still), ease="Linear"),
        k(m.s, jab, ease="Out"),
        k(m.e, P(jab, rh=(9.0, 18.0))),
        settle(m, grip2(SPEAR, (0.5, 16.5), 94, 7.0, **still)),
        k(m.L, SPEAR),
    ]


@clip("spear_stab", "spear_stab: the spear is lifted high over the head on the toes, point down, then stabbed down into the chest from above, the body bending over a short step, the free hand forward")
def _(m):
    # Downward from above: the rear fist stays up by the brow and the point comes down at the chest, on
    # a short step; the long level drives are the thrust and the lunge.
    stab = grip(SPEAR, (4.5, 28.5), 60, t=-10, hl=-4, hip=13.4, lf=(6.0, 0.0), rf=(-6.5, 1.6), la=(60, 95))
    return [
        k(0, SPEAR, ease="In"),
        k(3, grip(SPEAR, (0.0, 30.0), 100, t=6, hl=2, hip=13.8, rf=(-5.0, 1.0), lh=(6.0, 24.0)), ease="Linear"),
        k(m.s, stab, ease="Out"),
        k(m.e, P(stab, t=-16, rh=(6.0, 26.5), w=58)),
        settle(m, grip(SPEAR, (3.0, 21.0), 90, t=-14, hip=12.6, lh=(6.0, 19.0))),
        k(m.L, SPEAR),
    ]


@clip("spear_thrust", "spear_thrust: drawn back upright on the rear leg, then the rear leg drives the body into a deep lean over the bent lead knee, the rear leg straight behind and its heel up, both arms driving the spear out level at the chest, held")
def _(m):
    # A deep lean along the straight rear leg on a middling step, the hips kept up: the long low
    # stretch with the spear at the waist is the lunge's, the still body the jab's.
    thrust = grip2(SPEAR, (10.5, 19.5), 90, 4.0, t=-24, hl=8, hip=12.7, lf=(6.5, 0.0), rf=(-9.0, 2.8),
                   sq={"arm_u_f": 1.1, "arm_l_f": 1.1})
    return [
        k(0, SPEAR, ease="In"),
        k(3, grip2(SPEAR, (-5.0, 16.5), 94, 7.0, t=8, hl=2, hip=13.2)),
        k(5, grip2(SPEAR, (-5.5, 16.0), 93, 7.0, t=10, hl=0, hip=12.9, lf=(5.5, 0.0)), ease="Linear"),
        k(m.s, thrust, ease="Out"),
        k(m.e + 2, P(thrust, t=-22)),
        settle(m, grip2(SPEAR, (2.0, 17.0), 94, 7.0, t=-12, hip=12.9, lf=(6.0, 0.0))),
        k(m.L, SPEAR),
    ]


@clip("spear_lunge", "spear_lunge: crouched and drawn back, then a long low lunge, the rear leg straight far behind and the body stretched out along it, the spear driven out level at the waist")
def _(m):
    lunge = P(spear_poke(11.5, 12.5, -38, 9.9, 5.5), hl=14)
    return [
        k(0, SPEAR, ease="In"),
        k(5, grip2(SPEAR, (-5.0, 14.0), 92, 7.0, t=-4, hip=11.6)),
        k(m.s - 2, grip2(SPEAR, (-5.5, 13.5), 91, 7.0, t=-2, hip=11.2), ease="Linear"),
        k(m.s, lunge, ease="Out"),
        k(m.e, P(lunge, t=-34)),
        settle(m, grip2(SPEAR, (2.0, 15.0), 94, 7.0, t=-16, hip=11.8, lf=(6.5, 0.0))),
        k(m.L, SPEAR),
    ]


@clip("spear_throw", "spear_throw: the spear is raised level over the shoulder and drawn far back, the body leaning back on the rear leg and the free arm pointing ahead, then hurled")
def _(m):
    return [
        k(0, SPEAR, ease="In"),
        k(5, grip(SPEAR, (-7.0, 25.0), 95, t=16, hl=-6, hip=12.6, lf=(7.0, 0.0), rf=(-6.0, 0.0), la=(120, 118)), ease="In"),
        # Let go with the arm out straight ahead at shoulder height, the spear level; the arm follows
        # through forward and a little down, still reaching out, the point well clear of the floor.
        k(m.s, grip(SPEAR, (11.5, 22.5), 90, t=-18, hip=12.9, lf=(7.0, 0.0), lh=(2.0, 17.0),
                    sq={"arm_u_f": 1.1, "arm_l_f": 1.1}), ease="Linear"),
        k(m.e, grip(SPEAR, (10.5, 19.0), 72, t=-22, hip=12.7, lf=(7.0, 0.0), lh=(2.0, 16.5)), ease="Out"),
        settle(m, grip(SPEAR, (5.0, 17.5), 86, t=-12, lh=(7.0, 19.0))),
        k(m.L, SPEAR),
    ]


@clip("halberd_swing", "halberd_swing: leaning back, the halberd goes up behind, then a deep lunge carries it down in a long chop")
def _(m):
    lunge = dict(hip=11.2, lf=(9.0, 0.0), rf=(-9.5, 0.5))
    return [
        k(0, SPEAR, ease="In"),
        k(4, grip2(SPEAR, (-2.0, 27.0), 180, 4.0, t=10, hl=4)),
        k(7, grip2(SPEAR, (-8.5, 19.5), 245, 4.0, t=16, hl=4, hip=12.8), ease="Linear"),
        k(m.s, grip2(SPEAR, (8.5, 22.0), 130, 4.0, t=-26, **lunge), ease="Linear"),
        k(m.s + 2, grip2(SPEAR, (9.5, 19.0), 95, 4.0, t=-30, **lunge), ease="Linear"),
        k(m.e, grip2(SPEAR, (9.5, 16.0), 65, 4.0, t=-32, **lunge), ease="Out"),
        settle(m, grip2(SPEAR, (6.0, 15.0), 72, 4.0, t=-24, hip=11.8, lf=(7.5, 0.0))),
        k(m.L, SPEAR),
    ]


# --- Zweihander (guards like a spear; the half-sword moves grip the blade) ---

@clip("zwei_slash", "zwei_slash: the great sword goes up behind the head and cuts on a long diagonal down through level, then runs on past it drawn back by the hip, the body upright")
def _(m):
    step = dict(hip=13.2, lf=(7.5, 0.0), rf=(-7.0, 2.0))
    return [
        k(0, SPEAR, ease="In"),
        k(7, grip2(SPEAR, (-1.0, 29.0), 205, 2.5, t=8, hl=2)),
        k(11, grip2(SPEAR, (-1.5, 29.5), 212, 2.5, t=10, hl=2), ease="In"),
        k(12.5, grip2(SPEAR, (4.0, 28.0), 165, 2.5, t=0, hl=2), ease="Linear"),
        # The blade comes down through level in the hitting frames, pointing at the foe's chest in the
        # middle of them, and runs on through and past below level before it is drawn back.
        k(m.s, grip2(SPEAR, (9.0, 23.0), 108, 2.5, t=-10, **step), ease="Linear"),
        k(m.s + 2, grip2(SPEAR, (10.0, 21.0), 86, 2.5, t=-12, **step), ease="Linear"),
        k(m.e, grip2(SPEAR, (9.8, 19.8), 68, 2.5, t=-13, **step), ease="Out"),
        k(m.e + 4, grip2(SPEAR, (4.5, 16.5), 66, 2.5, t=-2, **step)),
        settle(m, grip2(SPEAR, (6.0, 19.0), 92, 2.5, t=-6, hip=13.2)),
        k(m.L, SPEAR),
    ]


@clip("zwei_backhand", "zwei_backhand: the great sword drops low behind, then, the hands kept low by the hip, the blade rises from level up through the foe as the body comes up out of its crouch")
def _(m):
    return [
        k(0, SPEAR, ease="In"),
        k(5, grip2(SPEAR, (3.0, 24.0), 42, 2.5, t=-8, hip=12.4)),
        k(8, grip2(SPEAR, (-6.0, 22.0), -60, 2.5, t=-14, hip=11.8)),
        k(9.5, grip2(SPEAR, (-6.5, 22.5), -65, 2.5, t=-16, hip=11.6), ease="Linear"),
        # Up from under: the hands stay low by the lead hip through the hitting frames, the blade
        # rising from level to well above it, the body coming up out of its crouch behind it;
        # the slash comes the other way, down from hands held high.
        k(11.5, grip2(SPEAR, (3.5, 24.5), 10, 2.5, t=-8, hip=12.8), ease="Linear"),
        k(m.s, grip2(SPEAR, (6.5, 16.5), 92, 2.5, t=-24, hip=12.0, lf=(7.0, 0.0), rf=(-6.5, 1.5)), ease="Linear"),
        k(m.s + 2, grip2(SPEAR, (7.0, 18.0), 125, 2.5, t=-12, hip=12.6, lf=(7.0, 0.0), rf=(-6.5, 1.5)), ease="Linear"),
        k(m.e, grip2(SPEAR, (6.5, 25.0), 155, 2.5, t=6, hip=13.2), ease="Out"),
        k(m.e + 3, grip2(SPEAR, (5.0, 28.0), 180, 2.5, t=6, hip=13.3)),
        settle(m, grip2(SPEAR, (2.0, 19.0), 130, 4.0, t=-4)),
        k(m.L, SPEAR),
    ]


@clip("zwei_cleave", "zwei_cleave: the great sword is hoisted high, held quivering, then cleaves straight down through level to below it")
def _(m):
    high = grip2(SPEAR, (-2.0, 32.0), 215, 2.5, t=12, hl=2, sq={"torso": 1.05})
    return [
        k(0, SPEAR, ease="In"),
        k(10, high),
        k(17, P(high, t=13, rh=(-1.0, 33.0)), ease="In"),
        k(18.5, grip2(SPEAR, (4.0, 29.0), 165, 2.5, t=-8, hip=12.8, lf=(4.0, 0.0)), ease="Linear"),
        # Down through level in the hitting frames (at the foe's chest in the middle of them), then on
        # down below it.
        k(m.s, grip2(SPEAR, (9.0, 23.0), 110, 2.5, t=-24, hip=12.2, lf=(7.0, 0.0), sq={"torso": 0.95}),
          ease="Linear"),
        k(m.s + 2, grip2(SPEAR, (9.5, 20.5), 88, 2.5, t=-28, hip=12.0, lf=(7.0, 0.0)), ease="Linear"),
        k(m.e, grip2(SPEAR, (9.5, 18.0), 68, 2.5, t=-30, hip=11.9, lf=(7.0, 0.0)), ease="Out"),
        settle(m, grip2(SPEAR, (7.0, 14.0), 70, 2.5, t=-26, hip=12.0, lf=(7.0, 0.0))),
        k(m.L, SPEAR),
    ]


@clip("zwei_spin", "zwei_spin: winds far back, turns right round with the great sword carried over on a slant beside the head, sweeps it through the front, then on over the top and round behind as the body turns again")
def _(m):
    hit = grip2(SPEAR, (10.0, 21.0), 100, 2.5, t=-12, hip=12.8, lf=(6.5, 0.0))
    turned = P(SPEAR, **BACK_LEGS)
    return [
        k(0, SPEAR, ease="In"),
        k(5, grip2(SPEAR, (-4.0, 24.0), 200, 2.5, t=8, lf=(3.0, 0.0))),
        k(8, grip2(SPEAR, (-8.0, 21.0), 250, 2.5, t=10, lf=(2.0, 0.0)), ease="Linear"),
        k(9, grip2(SPEAR, (-6.0, 23.5), 235, 2.5, t=6, lf=(1.5, 0.0)), ease="Linear"),
        # The first turn carries the blade over on a slant, the hands low by the neck, under the chin:
        # slanting up in front of the face, the body leaning back away from it, then up behind the head,
        # the hands at the back shoulder (drawn, the chin sits below the shoulder joint, so hands at its
        # height hold the hilt at the mouth and the blade's root runs over the face). While turned the
        # picture is mirrored, so those keys give x and the angle the other way round (the angle grows
        # as the blade turns on, on screen).
        *spin_turn(10, 14, front_on((4.5, 21.5), 130, 2.5),
                   [grip2(turned, (4.0, 22.0), 140, 2.5, t=-2), grip2(turned, (2.5, 19.5), 154, 2.5, t=5),
                    grip2(turned, (-4.5, 19.5), 204, 2.5, t=-4)],
                   front_on((5.5, 21.5), 145, 2.5)),
        k(16, grip2(SPEAR, (6.0, 23.0), 135, 2.5, t=-8, lf=(5.0, 0.0)), ease="Linear"),
        k(m.s, hit, ease="Linear"),
        k(m.s + 1, grip2(hit, (7.0, 20.5), 166, 1.5, t=4), ease="Linear"),
        # The second runs the blade on the other way round: up (before the face, the body leaning back
        # from it), over (front-on, slanting back past the head from hands under the chin, the body
        # leaning away from the blade, not upright through the face), behind (the second hit),
        # down, the hands held at the chest as it passes under, the blade slanting forward so that its
        # point clears the floor. Both turns pass the upright between two frames, each some 20-25 degrees
        # off it: the tip's step between frames allows no more.
        *spin_turn(m.s + 2, m.s + 7, front_on((0.5, 19.5), 146, 1.5, t=7),
                   [grip2(turned, (4.0, 22.0), 102, 2.5, t=-8), grip2(turned, (5.0, 22.0), 86, 2.5, t=-8),
                    grip2(turned, (3.0, 21.5), 64, 2.5, t=-4), grip2(turned, (0.5, 24.0), 28, 2.5, t=-2)],
                   front_on((2.5, 25.0), 34, 2.5)),
        # The great sword's weight carries on: it swings up past level and pulls the body forward onto the
        # lead foot, the rear heel off the floor; the body takes it back, upright, the blade dropping well
        # under its guard, swings it up past the guard again and lets it dip a little before it settles.
        k(m.e + 2, grip2(SPEAR, (8.0, 20.0), 72, 2.5, t=-16, hip=12.6, lf=(6.5, 0.0), rf=(-7.0, 1.2)), ease="Out"),
        k(m.e + 6, grip2(SPEAR, (8.5, 23.0), 140, 2.5, t=-22, hip=12.1, lf=(7.5, 0.0), rf=(-7.5, 2.0))),
        k(m.e + 12, grip2(SPEAR, (3.5, 16.0), 64, 3.5, t=0, hip=12.9, lf=(5.5, 0.0), rf=(-6.0, 0.3))),
        k(m.e + 18, grip2(SPEAR, (1.5, 18.0), 116, 5.5, t=-12, hip=12.6)),
        k(m.e + 23, grip2(SPEAR, (0.5, 16.0), 86, 7.0, t=-7, hip=13.3)),
        k(m.L, SPEAR),
    ]


def half_sword(m, drawn, rear, w, t, hip, feet, hl=4):
    """A half-sword thrust: the lead hand holds the blade close to the rear hand, drawn back to
    `drawn` (the rear hand and the blade's angle), then the point driven to world angle `w` from the
    rear hand at `rear`; `feet` the rear and lead foot."""
    poke = grip2(SPEAR, rear, w, 3.0, t=t, hl=hl, hip=hip, rf=feet[0], lf=feet[1])
    back = grip2(SPEAR, drawn[0], drawn[1], 3.0, t=drawn[2], hip=drawn[3])
    return [
        k(0, SPEAR, ease="In"),
        k(max(2, m.s - 3), back, ease="Linear"),
        k(m.s, poke, ease="Out"),
        k(m.e, P(poke, t=t + 1)),
        settle(m, grip2(SPEAR, (2.0, 16.5), 94, 4.0, t=-10)),
        k(m.L, SPEAR),
    ]


# The jab stays upright on the spot from hands at the chest; the stab hoists the hands up by the head and
# drives the point down; the thrust coils back low by the hip and lunges out level at the waist.
clip("zwei_half_jab", "zwei_half_jab: gripping the blade, square and upright on the spot, a short jab from the chest tipped up at the head")(
    lambda m: half_sword(m, ((1.0, 19.5), 100, 4, 13.5), (5.5, 23.0), 100, 8, 13.9,
                         ((-4.0, 0.3), (3.0, 0.0)), hl=0))
clip("zwei_half_stab", "zwei_half_stab: gripping the blade, the hands hoisted up by the head, the point driven down into the chest over a step")(
    lambda m: half_sword(m, ((-1.0, 28.0), 120, 6, 13.6), (7.5, 24.5), 62, -22, 12.6,
                         ((-6.5, 1.5), (6.5, 0.0)), hl=10))
clip("zwei_half_thrust", "zwei_half_thrust: gripping the blade, coiled back low by the hip, then a full lunging thrust level at the waist with the weight behind it")(
    lambda m: half_sword(m, ((-6.0, 13.5), 92, 10, 12.4), (10.5, 14.5), 90, -34, 10.6,
                         ((-10.5, 0.3), (9.5, 0.0)), hl=12))


# ---------------------------------------------------------------------------------------------------
# [SECTION] Checks and writing

# Clips that may lift the body off the floor (`hip_dy` above 0): played in the air, or moves that leap.
# Every other clip keeps `hip_dy` at 0, so that its lowest boot stands on the floor.
LIFTS = {"run", "jump", "double_jump", "fall", "air_kick", "jump_knee", "tornado", "rising_upper", "dive_kick",
         "dash_kick", "saber_jump_spin", "hop_back", "tumble", "hit_launch"}

# Clips whose keys may show the body turned around: the spinning moves.
SPINS = {"spin_kick", "tornado", "sword_spin", "saber_whirl", "saber_double_spin", "saber_jump_spin",
         "nun_spin", "axe_whirl", "twin_cyclone", "zwei_spin"}


def fail(where, text):
    raise ValueError(f"{where}: {text}")


def check(name, length, looped, keys):
    where = f"clip {name!r}"
    if not keys:
        fail(where, "no keys")
    for k in keys:
        at = f"key at {k['frame']}"
        if len(k["angles"]) != len(BONES):
            fail(where, f"{at} gives {len(k['angles'])} angles, not {len(BONES)}")
        if k["ease"] is not None and k["ease"] not in EASES:
            fail(where, f"{at} has the unknown ease {k['ease']!r}")
        for bone, v in k["squish"]:
            if not 0.9 <= v <= 1.1:
                fail(where, f"{at} squishes {bone} by {v}, outside 0.9..1.1")
        if k["turn"] and name not in SPINS:
            fail(where, f"{at} turns the body, but the clip is no spinning move")
        if k["hip_dy"] > 0 and name not in LIFTS:
            fail(where, f"{at} lifts the body by {k['hip_dy']}, but the clip stands on the floor")
        if k["hip_dy"] < 0:
            fail(where, f"{at} sinks the body into the floor by {-k['hip_dy']}")
    for a, b in zip(keys, keys[1:]):
        if a["ease"] == "Hold":
            continue  # the pose jumps to the next key without turning
        for bone, x, y in zip(BONES, a["angles"], b["angles"]):
            if abs(x - y) > 250:
                fail(where, f"{bone} turns {abs(x - y):.0f} degrees from the key at {a['frame']} to the next")
    frames = [k["frame"] for k in keys]
    if frames[0] != 0:
        fail(where, f"the first key is at {frames[0]}, not 0")
    if any(b <= a for a, b in zip(frames, frames[1:])):
        fail(where, f"keys not in ascending order: {frames}")
    move = MOVE_OF_CLIP.get(name)
    if move is not None:
        total = move[1] + move[2] + move[3]
        if length != total:
            fail(where, f"length {length}, but its move lasts {total} frames")
        if frames[-1] != length:
            fail(where, f"the last key is at {frames[-1]}, not at the length {length}")
        if keys[-1]["angles"] != keys[0]["angles"] or keys[-1]["hip_dy"] or keys[0]["hip_dy"]:
            fail(where, "the last key is not the pose the move starts from")
    if looped:
        if frames[-1] > length:
            fail(where, f"a key lies past the loop's length {length}")
        if frames[-1] == length and keys[-1]["angles"] != keys[0]["angles"]:
            fail(where, "the key at the loop's length does not repeat key 0")
        for bone, a, b in zip(BONES, keys[0]["angles"], keys[-1]["angles"]):
            if abs(a - b) > 180:
                fail(where, f"{bone} turns the long way round from the last key back to the first")


def with_settle(keys, length, recovery=0):
    """A move's keys with the body sinking past its guard before the end and rising into it: the weight
    settling after the recovery. A short recovery dips a little three frames before the end; a long one
    (LONG_RECOVERY frames or more) overshoots: the body sinks lower and leans further, the fists drop a
    little, a third of the recovery before the end. Left out when a key already lies there."""
    last = keys[-1]
    sketch = last.get("sketch")
    long_ = recovery >= LONG_RECOVERY
    at = length - (max(3, round(recovery * 0.3)) if long_ else 3)
    if sketch is None or "hip" not in sketch or keys[-2]["frame"] >= at:
        return keys
    if not long_:
        return keys[:-1] + [k(at, P(sketch, hip=sketch["hip"] - 0.35, t=sketch.get("t", 0.0) - 1.5)), last]
    armed_ = "w" in sketch  # a held weapon keeps its hands where they hold it: a smaller lean
    over = dict(hip=sketch["hip"] - 0.9, t=sketch.get("t", 0.0) - (1.5 if armed_ else 4.0))
    for hand in ("rh", "lh"):
        if hand in sketch and "w" not in sketch:
            over[hand] = (sketch[hand][0] + 0.5, sketch[hand][1] - 1.2)
    return keys[:-1] + [k(at, P(sketch, **over)), last]


LONG_RECOVERY = 14


# Clips that turn the body over in the air: each key is lifted (`hip_dy`) so that, stood by its legs,
# no part of the body dips below the floor, with AIR_CLEARANCE to spare for the frames between keys.
ALOFT = {"double_jump", "tumble"}
AIR_CLEARANCE = 3.1
AIR_RISE = 1.0
AIR_FALL = 3.0


def aloft(keys):
    """The keys lifted so that the body clears the floor: each key at least as high as the body needs at
    it and on the way to the next key (sampled as the pose turns between them), and the lift rising and
    falling at most AIR_RISE and AIR_FALL a frame toward the frames that need it, so that the body is carried up and
    set down rather than dropped."""
    def need(angles, squish):
        segs = segments(dict(zip(BONES, angles)), squish)
        legs = max(max(a[1], b[1]) for n, (a, b) in segs.items() if n.startswith("leg_"))
        low = max(max(a[1], b[1]) for a, b in segs.values())
        return low - legs + AIR_CLEARANCE if low - legs > 0.25 else 0.0
    samples = []
    for a, b in zip(keys, keys[1:] + keys[-1:]):
        for i in range(4 if b is not a and a["ease"] != "Hold" else 1):
            s = i / 4
            angles = [x + (y - x) * s for x, y in zip(a["angles"], b["angles"])]
            samples.append((a["frame"] + (b["frame"] - a["frame"]) * s, need(angles, dict(a["squish"]))))
    out = []
    for kk in keys:
        lift = max(n - (AIR_RISE if kk["frame"] < f else AIR_FALL) * abs(kk["frame"] - f) for f, n in samples)
        out.append(dict(kk, hip_dy=max(kk["hip_dy"], round(max(lift, 0.0), 2))))
    return out


def keys_of(name):
    fn, _note = AUTHORED[name]
    move = MOVE_OF_CLIP.get(name)
    try:
        if move:
            frames = Frames(*move)
            return realise(with_settle(fn(frames), frames.L, frames.r))
        keys = realise(fn(None))
        return aloft(keys) if name in ALOFT else keys
    except ValueError as e:
        raise ValueError(f"clip {name!r}: {e}") from None


def num(x):
    x = float(x)
    if not math.isfinite(x):
        sys.exit(f"not a finite number: {x}")
    return repr(x)


def pairs(items):
    return "[" + ", ".join(f'("{b}", {num(v)})' for b, v in items) + "]"


def key_text(k):
    fields = [f"frame: {num(k['frame'])}"]
    if k["hip_dy"] != 0:
        fields.append(f"hip_dy: {num(k['hip_dy'])}")
    fields.append("bones: " + pairs(zip(BONES, k["angles"])))
    if k["squish"]:
        fields.append("squish: " + pairs(k["squish"]))
    if k["ease"] is not None:
        fields.append(f"ease: {k['ease']}")
    if k["turn"]:
        fields.append("turn: true")
    return "(" + ", ".join(fields) + ")"


def render():
    names = [c[0] for c in CLIPS]
    if len(set(names)) != len(names):
        sys.exit("a clip name is listed twice")
    unknown = set(AUTHORED) - set(names)
    if unknown:
        sys.exit(f"poses for clips that are not listed: {sorted(unknown)}")
    missing = set(names) - set(AUTHORED)
    if missing:
        sys.exit(f"clips without poses: {sorted(missing)}")
    if set(MOVE_OF_CLIP) - set(names):
        sys.exit(f"moves without a clip: {sorted(set(MOVE_OF_CLIP) - set(names))}")
    out = [HEADER, "\n// Generated by tools/gen_clips.py: edit the poses there and run it again.\n(\n    clips: [\n"]
    counts = {"keys": 0, "hip_dy": 0, "squish": 0, "turn": 0}
    errors = []
    for name, length, looped in CLIPS:
        try:
            keys = keys_of(name)
            check(name, length, looped, keys)
        except ValueError as e:
            errors.append(str(e))
            continue
        counts["keys"] += len(keys)
        counts["hip_dy"] += sum(1 for k in keys if k["hip_dy"] != 0)
        counts["squish"] += sum(1 for k in keys if k["squish"])
        counts["turn"] += sum(1 for k in keys if k["turn"])
        out.append(f"        // {AUTHORED[name][1]}\n")
        out.append("        (\n")
        out.append(f'            name: "{name}",\n')
        out.append(f"            length: {num(length)},\n")
        out.append(f"            looped: {'true' if looped else 'false'},\n")
        out.append("            keys: [\n")
        for k in keys:
            out.append(f"                {key_text(k)},\n")
        out.append("            ],\n")
        out.append("        ),\n")
    if errors:
        sys.exit("\n".join(errors))
    out.append("    ],\n)\n")
    return "".join(out), counts


# Rough lengths of the held weapons ahead of the hand, for `show` only (the item art decides in the game).
def weapon_ahead(name):
    if (name.startswith("axe_") and name != "axe_kick") or name.endswith("_axe"):
        return 14
    for part, n in (("twin", 17), ("pole", 17), ("spear", 22), ("halberd", 22), ("zwei", 20), ("saber", 15),
                    ("sword", 14), ("magic_wave", 14), ("knife", 6), ("nun_", 6), ("chucks", 6), ("pistol", 5),
                    ("rifle", 14), ("laser", 14)):
        if part in name:
            return n
    return None


def show(name):
    """Prints each key of a clip as the floor sees it: how high the lowest leg point of the pose stands
    above the floor (the body's lift), the two boots, and the end of the move's striking bone, as x
    forward of the fighter (mirrored while turned) and z up from the floor."""
    keys = keys_of(name)
    move = MOVE_OF_CLIP.get(name)
    bone = move[4] if move else None
    print(f"{name}: " + (f"start-up {move[1]}, active {move[2]}, strikes with {bone}" if move else "no move"))
    if move:
        x, y, w, h = move[5]
        print(f"  hitbox x {x}..{x + w} z {y}..{y + h}, hit class {move[6]}")
    for kk in keys:
        segs = segments(dict(zip(BONES, kk["angles"])), dict(kk["squish"]))
        low = max(max(a[1], b[1]) for n, (a, b) in segs.items() if n.startswith("leg_"))
        z = lambda p: round(low - p[1] + kk["hip_dy"], 1)
        g = -1 if kk["turn"] else 1
        line = (f"  {kk['frame']:6} lift {kk['hip_dy']:4} boots rear z {z(segs['leg_l_f'][1]):5} "
                f"lead z {z(segs['leg_l_b'][1]):5}")
        if bone in segs:
            end = segs[bone][1]
            line += f"   {bone} end x {round(g * end[0], 1):6} z {z(end):6}"
        ahead = weapon_ahead(name)
        if ahead:
            a = dict(zip(BONES, kk["angles"]))
            w = a["torso"] + a["arm_u_f"] + a["arm_l_f"] + a["hand_f"]
            hand = segs["arm_l_f"][1]
            tip = (hand[0] + ahead * math.sin(math.radians(w)), hand[1] + ahead * math.cos(math.radians(w)))
            line += f"   tip x {round(g * tip[0], 1):6} z {z(tip):6} (w {round(w)})"
        print(line + ("  turned" if kk["turn"] else ""))


def lint(text):
    """Runs the clip checks of the sheet tool (`clip_sheet --lint`, see sim/anim/clip_check.hpp) on the
    text: bends, weapons and boots below the floor, strikes outside their hitboxes, joints jumping
    between frames, move clips too much alike. Returns the faults it prints, one line per fault, or
    stops when the tool is not built."""
    here = os.path.dirname(os.path.abspath(__file__))
    tool = os.environ.get("CLIP_SHEET") or os.path.join(here, "..", "build", "clip_sheet")
    if not os.path.exists(tool):
        sys.exit(f"{tool} is not built: build it (cmake --build build --target clip_sheet), name it in "
                 "CLIP_SHEET, or pass --no-lint to write without the checks")
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "clips.nota")
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        run = subprocess.run([tool, "--clips", path, "--lint"], capture_output=True, text=True)
    if run.returncode not in (0, 1) or run.stderr:
        sys.exit(f"{tool} failed: {run.stderr.strip()}")
    return [line for line in run.stdout.splitlines() if not line.endswith(": ok")]


def main():
    args = sys.argv[1:]
    if len(args) > 1 and args[0] == "--show":
        for name in args[1:]:
            show(name)
        return
    checked = "--no-lint" not in args
    args = [a for a in args if a != "--no-lint"]
    here = os.path.dirname(os.path.abspath(__file__))
    path = args[0] if args else os.path.join(here, "..", "assets", "anim", "clips.nota")
    text, counts = render()
    if checked:
        faults = lint(text)
        if faults:
            clips = sorted({line.split(":")[0] for line in faults})
            sys.exit("\n".join(faults) + f"\nnot written: {len(faults)} faults in {len(clips)} clips: "
                     + ", ".join(clips))
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    print(f"wrote {os.path.normpath(path)}: {len(CLIPS)} clips, {counts['keys']} keys "
          f"({counts['hip_dy']} lift the body, {counts['squish']} squish, {counts['turn']} turn)")


if __name__ == "__main__":
    main()
