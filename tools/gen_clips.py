#!/usr/bin/env python3
"""Writes assets/anim/clips.nota, the built-in animation clips.

    python3 tools/gen_clips.py            # writes assets/anim/clips.nota next to this script
    python3 tools/gen_clips.py OUT        # writes OUT instead

How the file is made:
  * CLIPS lists every clip in file order with its length in frames and its looped flag.
  * POSES holds the authored keys of a clip (see `key` below). A clip without an entry there gets a
    plain placeholder from `placeholder_keys`: the stance, and for an attack the strike pose of its
    striking bone over the active frames. Author a clip by adding its keys to POSES.
  * MOVES gives the frame data of every move (start-up, active, recovery, striking bone) so that a
    move clip's length and its strike window can be checked and placed.

Checks made before anything is written (a failure stops the script):
  * every key lists the 11 bones of BONES, in that order;
  * a clip's first key is at frame 0 and its keys are in ascending order;
  * a move clip's length is start-up + active + recovery and its last key is at that length;
  * a looped clip ends where it starts: its keys lie before its length (the wrap returns to key 0),
    or a key at the length repeats key 0.
"""

import math
import os
import sys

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

# Frame data of every move in id order: (member name, start-up, active, recovery, striking bone).
MOVES = [
    ("Jab", 4, 2, 10, "arm_l_b"),
    ("Cross", 6, 3, 13, "arm_l_f"),
    ("Heavy", 10, 3, 17, "arm_l_b"),
    ("Special", 9, 4, 22, "arm_l_b"),
    ("AirKick", 5, 6, 12, "leg_l_b"),
    ("FrontKick", 7, 3, 15, "leg_l_b"),
    ("Knee", 5, 3, 13, "leg_u_b"),
    ("Sweep", 8, 4, 18, "leg_l_b"),
    ("Roundhouse", 11, 3, 20, "leg_l_f"),
    ("BackFist", 5, 2, 12, "arm_l_b"),
    ("Elbow", 5, 3, 13, "arm_u_f"),
    ("BodyHook", 6, 3, 14, "arm_l_f"),
    ("LowKick", 7, 3, 15, "leg_l_f"),
    ("AxeKick", 12, 3, 20, "leg_l_b"),
    ("SpinKick", 13, 3, 20, "leg_l_b"),
    ("JumpKnee", 8, 3, 16, "leg_u_b"),
    ("Flurry", 6, 12, 14, "arm_l_b"),
    ("RushPunch", 10, 4, 18, "arm_l_f"),
    ("Tornado", 8, 9, 18, "leg_l_b"),
    ("RisingUpper", 6, 9, 22, "arm_l_f"),
    ("DiveKick", 12, 4, 18, "leg_l_b"),
    ("DashKick", 9, 5, 20, "leg_l_b"),
    ("MachPunch", 7, 12, 16, "arm_l_b"),
    ("KiBlast", 8, 3, 20, "arm_l_f"),
    ("KiVolley", 7, 13, 18, "arm_l_b"),
    ("KiBeam", 16, 18, 22, "arm_l_f"),
    ("ChargeFist", 18, 4, 20, "arm_l_f"),
    ("Vanish", 11, 3, 18, "arm_l_b"),
    ("AuraBurst", 9, 4, 20, "arm_l_b"),
    ("SwordSlash", 6, 4, 14, "arm_l_f"),
    ("SwordRise", 8, 3, 17, "arm_l_f"),
    ("SwordChop", 10, 3, 16, "arm_l_f"),
    ("SwordThrust", 7, 4, 16, "arm_l_f"),
    ("SwordSpin", 9, 5, 18, "arm_l_f"),
    ("StoneThrow", 8, 2, 14, "arm_l_f"),
    ("PistolShot", 6, 2, 14, "arm_l_f"),
    ("RifleBlast", 8, 2, 20, "arm_l_f"),
    ("LaserBolt", 8, 2, 16, "arm_l_f"),
    ("KnifeJab", 4, 2, 9, "arm_l_f"),
    ("KnifeSlash", 4, 2, 10, "arm_l_f"),
    ("KnifeStab", 5, 2, 12, "arm_l_f"),
    ("NunWhip", 2, 3, 8, "arm_l_f"),
    ("NunSpin", 2, 5, 8, "arm_l_f"),
    ("NunSmash", 2, 2, 10, "arm_l_f"),
    ("SwordBackhand", 6, 3, 14, "arm_l_f"),
    ("SwordSweep", 7, 3, 15, "arm_l_f"),
    ("KnifeHook", 4, 2, 10, "arm_l_f"),
    ("NunSweep", 2, 4, 9, "arm_l_f"),
    ("SaberWhirl", 8, 9, 16, "arm_l_f"),
    ("SaberDoubleSpin", 8, 17, 18, "arm_l_f"),
    ("SaberJumpSpin", 10, 9, 20, "arm_l_f"),
    ("MagicWave", 8, 3, 16, "arm_l_f"),
    ("HopBack", 3, 8, 10, "torso"),
    ("NoseWhip", 9, 4, 20, "head"),
    ("KiBomb", 20, 3, 22, "arm_l_f"),
    ("PoleJab", 5, 2, 11, "arm_l_f"),
    ("PoleButt", 5, 3, 12, "arm_l_f"),
    ("PoleSwing", 10, 4, 16, "arm_l_f"),
    ("PoleLunge", 10, 3, 17, "arm_l_f"),
    ("AxeSwing", 7, 4, 15, "arm_l_f"),
    ("AxeHook", 7, 3, 16, "arm_l_f"),
    ("AxeCleave", 11, 3, 18, "arm_l_f"),
    ("AxeWhirl", 10, 6, 20, "arm_l_f"),
    ("TwinSlash", 5, 3, 11, "arm_l_f"),
    ("TwinReverse", 5, 3, 12, "arm_l_f"),
    ("TwinTwirl", 6, 9, 13, "arm_l_f"),
    ("TwinCyclone", 6, 16, 14, "arm_l_f"),
    ("SpearJab", 5, 2, 10, "arm_l_f"),
    ("SpearStab", 6, 2, 12, "arm_l_f"),
    ("SpearThrust", 7, 3, 14, "arm_l_f"),
    ("SpearLunge", 9, 3, 16, "arm_l_f"),
    ("SpearThrow", 9, 2, 14, "arm_l_f"),
    ("HalberdSwing", 11, 4, 17, "arm_l_f"),
    ("ZweiSlash", 14, 4, 20, "arm_l_f"),
    ("ZweiBackhand", 13, 4, 19, "arm_l_f"),
    ("ZweiCleave", 20, 4, 26, "arm_l_f"),
    ("ZweiSpin", 18, 6, 28, "arm_l_f"),
    ("ZweiHalfJab", 5, 2, 10, "arm_l_f"),
    ("ZweiHalfStab", 6, 2, 12, "arm_l_f"),
    ("ZweiHalfThrust", 8, 3, 15, "arm_l_f"),
]

# Moves whose clip name is not their member name in lower snake case.
CLIP_OF = {"Heavy": "overhand", "Special": "uppercut"}

# Moves that punch with both arms in turn.
BOTH_ARMS = {"Flurry", "MachPunch"}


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


def key(frame, angles, hip_dy=0.0, squish=None, ease=None, turn=False):
    """One key: its frame, the 11 angles in the order of BONES and its optional extras.

    squish: list of (bone, factor); ease: one of EASES, written only when given (the reader's
    default is InOut); turn: the body is shown turned around while this key is current."""
    return {"frame": frame, "angles": list(angles), "hip_dy": hip_dy, "squish": squish or [],
            "ease": ease, "turn": turn}


# ---------------------------------------------------------------------------------------------------
# Authored poses, by clip. Angles in the order of BONES:
#   torso, head, arm_u_f, arm_l_f, arm_u_b, arm_l_b, leg_u_f, leg_l_f, leg_u_b, leg_l_b, hand_f

JAB_REST = [-10, 4, 46, 102, 65, 73, 0, -24, 40, -30, -40]

# The comment written above an authored clip.
NOTES = {
    "idle": "idle: breathing stance, the chest sinks and rises over 64 frames",
    "jab": "jab: the leading (back-layer) arm snaps out and back",
}

POSES = {
    "idle": [
        key(0, [-2, 2, -12, 10, 10, 14, -7, -5, 12, -8, 75]),
        key(32, [-4, 2, -7, 11, 15, 15, -3, -11, 16, -14, 75]),
    ],
    "jab": [
        key(0, JAB_REST, ease="In"),
        key(2, [-6, 2, 46, 110, 54, 92, -4, -24, 36, -30, -40], squish=[("arm_u_b", 0.9)], ease="In"),
        key(4, [-18, 4, 52, 126, 106, 4, 0, -12, 50, -22, -40], squish=[("arm_l_b", 1.1)], ease="Hold"),
        key(6, [-18, 4, 52, 126, 106, 6, 0, -12, 50, -22, -40], ease="Out"),
        key(10, [-14, 4, 52, 118, 80, 84, 4, -24, 44, -30, -40], ease="InOut"),
        key(16, JAB_REST),
    ],
}

# ---------------------------------------------------------------------------------------------------
# Placeholders for clips not yet in POSES.

STANCE = [-2, 2, -12, 10, 10, 14, -7, -5, 12, -8, 75]

# What the striking bone does at the height of a placeholder strike: {bone index: angle}.
STRIKE = {
    "arm_l_b": {4: 90, 5: 0},
    "arm_u_b": {4: 90, 5: 0},
    "arm_l_f": {2: 90, 3: 0},
    "arm_u_f": {2: 90, 3: 60},
    "leg_l_b": {8: 85, 9: 0},
    "leg_u_b": {8: 85, 9: -90},
    "leg_l_f": {6: 80, 7: 0},
    "torso": {0: 10},
    "head": {0: -15, 1: -20},
}


def strike_pose(member, bone):
    pose = list(STANCE)
    changes = dict(STRIKE.get(bone, {}))
    if member in BOTH_ARMS:
        changes.update(STRIKE["arm_l_b"])
        changes.update(STRIKE["arm_l_f"])
    for i, angle in changes.items():
        pose[i] = angle
    return pose


def placeholder_keys(name, length, looped):
    if looped:
        return [key(0, STANCE)]
    move = MOVE_OF_CLIP.get(name)
    if move is None:
        return [key(0, STANCE), key(length, STANCE)]
    member, startup, active, _recovery, bone = move
    hit = strike_pose(member, bone)
    return [key(0, STANCE), key(startup, hit), key(startup + active, hit), key(length, STANCE)]


# ---------------------------------------------------------------------------------------------------
# Checks and writing.

def check(name, length, looped, keys):
    where = f"clip {name!r}"
    if not keys:
        sys.exit(f"{where}: no keys")
    for k in keys:
        if len(k["angles"]) != len(BONES):
            sys.exit(f"{where}: key at {k['frame']} gives {len(k['angles'])} angles, not {len(BONES)}")
        if k["ease"] is not None and k["ease"] not in EASES:
            sys.exit(f"{where}: key at {k['frame']} has the unknown ease {k['ease']!r}")
    frames = [k["frame"] for k in keys]
    if frames[0] != 0:
        sys.exit(f"{where}: the first key is at {frames[0]}, not 0")
    if frames != sorted(frames):
        sys.exit(f"{where}: keys out of order: {frames}")
    move = MOVE_OF_CLIP.get(name)
    if move is not None:
        total = move[1] + move[2] + move[3]
        if length != total:
            sys.exit(f"{where}: length {length}, but its move lasts {total} frames")
        if frames[-1] != length:
            sys.exit(f"{where}: the last key is at {frames[-1]}, not at the length {length}")
    if looped:
        if frames[-1] > length:
            sys.exit(f"{where}: a key lies past the loop's length {length}")
        if frames[-1] == length and keys[-1]["angles"] != keys[0]["angles"]:
            sys.exit(f"{where}: the key at the loop's length does not repeat key 0")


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


def describe(name):
    move = MOVE_OF_CLIP.get(name)
    if name in POSES:
        return NOTES.get(name, name)
    if move is not None:
        return f"{name}: placeholder strike of {move[4]} over frames {move[1]} to {move[1] + move[2]}"
    return f"{name}: placeholder stance"


def render():
    names = [c[0] for c in CLIPS]
    if len(set(names)) != len(names):
        sys.exit("a clip name is listed twice")
    unknown = set(POSES) - set(names)
    if unknown:
        sys.exit(f"poses for clips that are not listed: {sorted(unknown)}")
    missing = set(MOVE_OF_CLIP) - set(names)
    if missing:
        sys.exit(f"moves without a clip: {sorted(missing)}")
    out = [HEADER, "\n// Generated by tools/gen_clips.py: edit the poses there and run it again.\n(\n    clips: [\n"]
    for name, length, looped in CLIPS:
        keys = POSES.get(name) or placeholder_keys(name, length, looped)
        check(name, length, looped, keys)
        out.append(f"        // {describe(name)}\n")
        out.append("        (\n")
        out.append(f'            name: "{name}",\n')
        out.append(f"            length: {num(length)},\n")
        out.append(f"            looped: {'true' if looped else 'false'},\n")
        out.append("            keys: [\n")
        for k in keys:
            out.append(f"                {key_text(k)},\n")
        out.append("            ],\n")
        out.append("        ),\n")
    out.append("    ],\n)\n")
    return "".join(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "anim", "clips.nota")
    text = render()
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    print(f"wrote {os.path.normpath(path)}: {len(CLIPS)} clips")


if __name__ == "__main__":
    main()
