#!/usr/bin/env python3
"""Writes the target, knife, pickup and particle templates of the game scene, and the reward-count tables.

The difficulty curve lives in the tables below (LEVELS, BOSSES_PRE10, BOSS_HARD, LATE_STAGES): edit
them, run this script once from anywhere, and commit the JSON it writes under content/. Every number a
player feels is here: knives per target, the rotation programmes and the stuck-knife layouts.

A rotation step is (seconds, degrees, curve): positive degrees turn counter-clockwise, 0 holds still;
the curve names one of CURVES (normalised time -> normalised progress). A fresh target starts with
step 2 of a programme of three or more steps (step 0 of one or two), then cycles in order.
Rim angles are whole degrees clockwise from the target's +x axis: 90 is the bottom, 270 the top.
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TEMPLATES = os.path.join(ROOT, "content", "templates")
TABLES = os.path.join(ROOT, "content", "tables")

# Keyframes [time, value, inTangent, outTangent] of the normalised step curves.
CURVES = {
    "lin": [[0, 0, 1, 1], [1, 1, 1, 1]],
    "inout": [[0, 0, 0, 0], [1, 1, 0, 0]],        # eases in and out: a smooth speed change
    "in": [[0, 0, 0, 0], [1, 1, 2, 2]],           # gathers speed
    "out": [[0, 0, 2, 2], [1, 1, 0, 0]],          # brakes
    "burst": [[0, 0, 0, 0], [0.6, 0.2, 1.2, 1.2], [1, 1, 2.8, 2.8]],   # creeps, then whips round
    "surge": [[0, 0, 2.8, 2.8], [0.4, 0.8, 1.2, 1.2], [1, 1, 0, 0]],   # whips round, then settles
}

WOODS = ["wood_target_1", "wood_target_2", "wood_target_3", "wood_target_4", "wood_target_6"]

# ---------------------------------------------------------------- the curve, level by level
# Each level: four normal stages. A stage: knives, rotation programmes (one is drawn per target),
# stuck-knife layouts (one is drawn per target).
LEVELS = {
    # Level 2: gentle. 4-5 knives, one slow steady turn, a clean rim (one knife on the last stage).
    2: [
        (4, [[(4.5, -360, "lin")], [(5.0, -360, "lin")]], []),
        (4, [[(4.5, 360, "lin")], [(4.0, 360, "lin")]], []),
        (5, [[(4.0, -360, "lin")], [(4.2, 360, "lin")]], []),
        (5, [[(4.0, 360, "lin")], [(3.8, -360, "lin")]], [[270], [90]]),
    ],
    # Level 3: a little quicker; the first knives already in the wood.
    3: [
        (5, [[(3.6, -360, "lin")], [(2.0, -160, "lin"), (2.0, -240, "lin")]], []),
        (5, [[(3.4, 360, "lin")], [(2.0, 180, "lin"), (2.0, 260, "lin")]], [[270], [0]]),
        (5, [[(2.2, -200, "lin"), (1.8, -270, "lin")]], [[90], [180]]),
        (6, [[(3.2, 360, "lin")], [(2.0, 200, "lin"), (1.6, 260, "lin")]], [[0], [180]]),
    ],
    # Level 4: the speed changes within a turn.
    4: [
        (5, [[(2.0, -200, "inout"), (1.6, -300, "lin")]], [[270]]),
        (6, [[(2.0, 220, "inout"), (1.5, 300, "lin")], [(3.0, 360, "lin")]], [[90], [0]]),
        (6, [[(1.6, -240, "in"), (1.6, -200, "out")]], [[180], [270]]),
        (6, [[(1.8, 260, "inout"), (1.2, 240, "lin"), (1.6, 180, "out")]], [[90, 270], [45]]),
    ],
    # Level 5: moderate. 6-7 knives, speed changes and a full stop, 1-2 knives in place.
    5: [
        (6, [[(2.0, -240, "inout"), (0.6, 0, "lin"), (1.5, -270, "lin")]], [[270], [90]]),
        (6, [[(1.8, 260, "inout"), (0.5, 0, "lin"), (1.4, 240, "in")]], [[90, 270], [0, 180]]),
        (7, [[(1.6, -240, "in"), (0.6, 0, "lin"), (1.2, -180, "out"), (1.0, -200, "lin")]],
         [[45, 225], [135]]),
        (7, [[(2.0, 300, "inout"), (0.5, 0, "lin"), (1.6, 300, "lin")],
             [(1.4, -240, "inout"), (0.6, 0, "lin"), (1.4, -260, "in")]], [[0, 180], [90, 270]]),
    ],
    # Level 6: quicker changes, longer programmes, two knives in place.
    6: [
        (7, [[(1.8, 300, "inout"), (0.5, 0, "lin"), (1.2, 180, "in"), (1.0, 240, "out")]],
         [[90, 270], [0, 180]]),
        (7, [[(1.5, -300, "in"), (0.4, 0, "lin"), (1.5, -300, "out")]], [[45, 225], [135, 315]]),
        (7, [[(1.6, 320, "inout"), (0.8, 120, "lin"), (0.5, 0, "lin"), (1.2, 260, "in")]],
         [[0, 120, 240], [90, 270]]),
        (7, [[(1.2, -240, "surge"), (0.6, 0, "lin"), (1.6, -360, "inout")]], [[60, 240], [150, 330]]),
    ],
    # Level 7: the target turns back on itself.
    7: [
        (7, [[(2.0, -360, "inout"), (0.4, 0, "lin"), (1.5, 180, "inout")]], [[90, 270], [0, 180]]),
        (7, [[(1.6, 300, "in"), (0.4, 0, "lin"), (1.2, -200, "inout"), (1.0, 160, "out")]],
         [[30, 150, 270], [90, 210, 330]]),
        (8, [[(1.8, -320, "inout"), (1.2, 160, "inout"), (0.5, 0, "lin")]], [[0, 90, 180], [45, 225]]),
        (8, [[(1.2, 240, "surge"), (0.5, 0, "lin"), (1.4, -300, "inout"), (0.8, 120, "lin")]],
         [[60, 180, 300], [0, 120, 240]]),
    ],
    # Level 8: hard. 8-9 knives, reversals, eased bursts, three knives in place (bombs from stage 3).
    8: [
        (8, [[(1.6, -360, "burst"), (0.5, 0, "lin"), (1.4, 270, "inout"), (0.8, -200, "surge")]],
         [[0, 120, 240], [90, 200, 310]]),
        (8, [[(1.4, 300, "burst"), (0.4, 0, "lin"), (1.2, -240, "inout"), (1.0, 200, "out")]],
         [[45, 165, 285], [30, 150, 270]]),
        (8, [[(1.2, -300, "surge"), (1.0, 200, "inout"), (0.4, 0, "lin"), (1.2, -280, "burst")]],
         [[90, 210, 330], [0, 60, 180]]),
        (9, [[(1.5, 360, "burst"), (0.4, 0, "lin"), (1.2, -300, "inout"), (0.8, 160, "surge")]],
         [[0, 90, 180, 270], [30, 150, 270]]),
    ],
    # Level 9: faster bursts, up to four knives in place.
    9: [
        (8, [[(1.4, -360, "burst"), (0.4, 0, "lin"), (1.2, 300, "inout"), (0.7, -220, "surge")]],
         [[0, 90, 180, 270], [45, 165, 285]]),
        (9, [[(1.2, 320, "burst"), (0.3, 0, "lin"), (1.0, -260, "inout"), (0.9, 240, "out")]],
         [[30, 120, 210, 300], [0, 120, 240]]),
        (9, [[(1.0, -300, "surge"), (0.9, 240, "inout"), (0.3, 0, "lin"), (1.1, -320, "burst")]],
         [[60, 150, 240, 330], [90, 210, 330]]),
        (9, [[(1.3, 380, "burst"), (0.3, 0, "lin"), (1.0, -320, "inout"), (0.7, 200, "surge")]],
         [[0, 72, 144, 216], [45, 135, 225, 315]]),
    ],
    # Level 10: the top of the early curve. 9-10 knives, quick reversals, four knives in place.
    10: [
        (9, [[(1.2, -360, "burst"), (0.3, 0, "lin"), (1.0, 300, "inout"), (0.6, -240, "surge"),
              (0.8, 120, "lin")]], [[0, 90, 180, 270], [30, 150, 270]]),
        (9, [[(1.1, 340, "burst"), (0.3, 0, "lin"), (0.9, -280, "inout"), (0.8, 260, "out")]],
         [[45, 135, 225, 315], [0, 100, 200, 300]]),
        (10, [[(0.9, -320, "surge"), (0.8, 260, "inout"), (0.3, 0, "lin"), (1.0, -340, "burst")]],
         [[20, 110, 200, 290], [60, 180, 300]]),
        (10, [[(1.2, 400, "burst"), (0.3, 0, "lin"), (0.9, -340, "inout"), (0.6, 220, "surge"),
               (0.4, 0, "lin")]], [[0, 72, 144, 216, 288], [45, 135, 225, 315]]),
    ],
}

# Bosses of levels 2..8: a step above their level's stages (the look comes from the boss template).
BOSSES_PRE10 = {
    2: (6, [[(3.0, -300, "lin"), (2.0, -180, "lin")]], [[270], [90]]),
    3: (6, [[(2.0, 240, "inout"), (1.8, 300, "lin")]], [[90], [0, 180]]),
    4: (7, [[(1.6, -240, "in"), (0.5, 0, "lin"), (1.6, -300, "out")]], [[90, 270], [45, 225]]),
    5: (7, [[(1.6, 300, "inout"), (0.5, 0, "lin"), (1.2, 200, "in"), (1.0, 260, "out")]],
        [[0, 120, 240], [90, 270]]),
    6: (8, [[(1.8, -360, "inout"), (0.4, 0, "lin"), (1.4, 200, "inout")]], [[60, 180, 300], [0, 90, 180]]),
    7: (8, [[(1.4, 300, "burst"), (0.4, 0, "lin"), (1.2, -260, "inout"), (0.8, 180, "surge")]],
        [[0, 120, 240], [45, 165, 285]]),
    8: (9, [[(1.3, -360, "burst"), (0.3, 0, "lin"), (1.1, 300, "inout"), (0.7, -220, "surge")]],
        [[0, 90, 180, 270], [30, 150, 270]]),
}

# Boss difficulty sources of levels 9 and above, chosen by the level bands of the game scene.
BOSS_HARD = [
    ("BossCfg_Hard_1", 9, [[(1.2, 360, "burst"), (0.3, 0, "lin"), (1.0, -320, "inout"), (0.7, 220, "surge")]],
     [[0, 90, 180, 270], [45, 165, 285]]),
    ("BossCfg_Hard_2", 10, [[(1.1, -380, "burst"), (0.3, 0, "lin"), (0.9, 320, "inout"), (0.6, -260, "surge")],
                            [(0.9, 300, "surge"), (0.8, -280, "inout"), (0.3, 0, "lin"), (1.0, 360, "burst")]],
     [[0, 90, 180, 270], [30, 120, 210, 300]]),
    ("BossCfg_Hard_3", 10, [[(1.0, 400, "burst"), (0.25, 0, "lin"), (0.8, -360, "inout"), (0.5, 240, "surge"),
                             (0.4, 0, "lin")]],
     [[0, 72, 144, 216, 288], [45, 135, 225, 315]]),
    ("BossCfg_Hard_4", 11, [[(0.9, -420, "burst"), (0.25, 0, "lin"), (0.8, 380, "inout"), (0.5, -260, "surge"),
                             (0.6, 180, "lin")]],
     [[0, 72, 144, 216, 288], [20, 110, 200, 290]]),
]
BOSS_BANDS = [
    {"miniLevel": 9, "maxLevel": 12, "bossSelect": 1},
    {"miniLevel": 13, "maxLevel": 20, "bossSelect": 2},
    {"miniLevel": 21, "maxLevel": 40, "bossSelect": 3},
    {"miniLevel": 41, "maxLevel": 9999, "bossSelect": 4},
]

# Normal stages of levels 11 and above, by stage: the level-10 pace with two programmes each for variety.
LATE_STAGES = [
    (9, [[(1.2, -360, "burst"), (0.3, 0, "lin"), (1.0, 300, "inout"), (0.6, -240, "surge")],
         [(1.0, 320, "surge"), (0.9, -280, "inout"), (0.3, 0, "lin")]],
     [[0, 90, 180, 270], [45, 165, 285]]),
    (9, [[(1.1, 340, "burst"), (0.3, 0, "lin"), (0.9, -300, "inout"), (0.8, 240, "out")],
         [(1.3, -360, "in"), (0.4, 0, "lin"), (1.0, 260, "surge")]],
     [[30, 120, 210, 300], [0, 120, 240]]),
    (10, [[(0.9, -320, "surge"), (0.8, 260, "inout"), (0.3, 0, "lin"), (1.0, -340, "burst")],
          [(1.2, 380, "burst"), (0.3, 0, "lin"), (0.8, -300, "inout")]],
     [[20, 110, 200, 290], [60, 180, 300]]),
    (10, [[(1.2, 400, "burst"), (0.3, 0, "lin"), (0.9, -340, "inout"), (0.6, 220, "surge"), (0.4, 0, "lin")],
          [(0.9, -360, "surge"), (0.3, 0, "lin"), (0.9, 340, "burst")]],
     [[0, 72, 144, 216, 288], [45, 135, 225, 315]]),
    (10, [[(1.0, -380, "burst"), (0.3, 0, "lin"), (0.9, 320, "inout"), (0.6, -240, "surge")]],
     [[0, 90, 180, 270], [30, 150, 270]]),
    (10, [[(1.1, 360, "surge"), (0.8, -300, "inout"), (0.3, 0, "lin"), (0.9, 380, "burst")]],
     [[45, 135, 225, 315], [0, 120, 240]]),
]

# Boss looks: template, art, the name the stage label shows, their own difficulty (kept only when a
# level band points past the difficulty sources).
BOSS_LOOKS = [
    ("Boss_1", "boss_1", "Perisai Baja"),
    ("Boss_2", "boss_2", "Pizza Panas"),
    ("Boss_3", "boss_3", "Lemon Asam"),
    ("Boss_4", "boss_4", "Ban Ngebut"),
    ("Boss_5", "boss_5", "Keju Bolong"),
    ("Boss_6", "boss_6", "Semangka Segar"),
    ("Boss_7", "boss_7", "Jam Kuno"),
    ("Boss_8", "boss_8", "Matahari Marah"),
]
BOSS_OWN = (9, [[(1.3, -360, "burst"), (0.3, 0, "lin"), (1.1, 300, "inout"), (0.7, -220, "surge")]],
            [[0, 90, 180, 270], [30, 150, 270]])

# Reward-count tables: how many pickups a target carries, by the player's cash (under 50, 50 to 75,
# above 75). RewardType is not read; it names the table's intent (0: mixed pickups).
def counts(*pairs):
    return [{"Weight": w, "RewardCount": n, "RewardType": 0} for n, w in pairs]

CIRCLE_REWARDS = [
    {"name": "cash under 50", "rewardConfig": counts((2, 30), (3, 45), (4, 25))},
    {"name": "cash 50 to 75", "rewardConfig": counts((1, 30), (2, 45), (3, 25))},
    {"name": "cash above 75", "rewardConfig": counts((0, 30), (1, 45), (2, 25))},
]
BOSS_REWARDS = [
    {"name": "cash under 50", "rewardConfig": counts((4, 30), (5, 45), (6, 25))},
    {"name": "cash 50 to 75", "rewardConfig": counts((3, 30), (4, 45), (5, 25))},
    {"name": "cash above 75", "rewardConfig": counts((2, 35), (3, 45), (4, 20))},
]

# ---------------------------------------------------------------- template shapes

TARGET_ORDER = 10   # target sprites; knives draw under them (5), pickups over them (12)


def step(s):
    t, z, curve = s
    return {"time": t, "z": z, "curve": CURVES[curve]}


def circle_component(knives, programmes, layouts, boss=False, guide=False, name=""):
    c = {
        "type": "Circle",
        "totalKnife": knives,
        "levelHardConfig": [{"rotationConfig": [step(s) for s in p]} for p in programmes],
        "levelKnifeConfig": [{"KnifeAngles": a} for a in layouts],
        "hitParticle": {"template": "KnifeHitParticle"},
        "splashParticle": {"template": "SplashParticle"},
        "WoodSplatParticle": {"template": "WoodSplatParticle"},
        "BlueWoodSplatParticle": {"template": "BlueWoodSplatParticle"},
        "woodHitSfx": {"clip": "wood_hit"},
        "LasthitSfx": {"clip": "boss_break" if boss else "target_break"},
    }
    if boss:
        c["isBoss"] = True
    if guide:
        c["isGuide"] = True
    if name:
        c["bossName"] = name
    return c


def target(name, sprite, circle):
    return {
        "name": name,
        "tag": "Wood",
        "components": [
            {"type": "SpriteRenderer", "sprite": sprite, "sortingOrder": TARGET_ORDER},
            {"type": "Rigidbody2D", "bodyType": "Kinematic"},
            {"type": "CircleCollider2D", "radius": 154},
            circle,
        ],
    }


def knife():
    # Blade box from the guard to 26 units short of the tip (the tip sinks into the wood), handle box
    # from the guard to the pommel; the sprite's pivot is on the blade 34 units below the tip.
    return {
        "name": "Knife",
        "tag": "Knife",
        "components": [
            {"type": "SpriteRenderer", "sprite": "knife", "sortingOrder": 5},
            {"type": "Rigidbody2D", "bodyType": "Kinematic", "gravityScale": 1, "bullet": True},
            {"type": "BoxCollider2D", "size": [20, 74], "offset": [0, -29], "enabled": False},
            {"type": "BoxCollider2D", "size": [30, 74], "offset": [0, -103], "enabled": False},
            {"type": "Knife", "speed": 25, "knifeHitsfx": {"clip": "knife_hit_knife"},
             "ThrowKnifeSfx": {"clip": "knife_throw"}},
        ],
    }


def knife_icon():
    return {
        "name": "KnifeIcon",
        "rect": {"size": [28, 64]},
        "components": [{"type": "Image", "sprite": "knife_icon", "raycastTarget": False,
                        "preserveAspect": True}],
    }


def pickup(name, tag, sprite, radius, comp, box=None):
    comps = [
        {"type": "SpriteRenderer", "sprite": sprite, "sortingOrder": 12},
        {"type": "Rigidbody2D", "bodyType": "Kinematic"},
    ]
    if box:
        comps.append({"type": "BoxCollider2D", "size": box, "isTrigger": True})
    comps.append({"type": "CircleCollider2D", "radius": radius, "isTrigger": True})
    comps.append(comp)
    return {"name": name, "tag": tag, "components": comps}


def burst(sprite, count, speed, size, life, color="#FFFFFF", end="#FFFFFF00", gravity=(0, -1400),
          direction=90, spread=360, spin=(-360, 360), order=20, radius=0):
    return {"type": "ParticleSystem", "sprite": sprite, "duration": 0.1, "looping": False,
            "playOnAwake": True, "bursts": [{"time": 0, "count": count}], "maxParticles": max(count, 1),
            "startLifetime": list(life), "startSpeed": list(speed), "startSize": list(size),
            "startColor": color, "endColor": end, "gravity": list(gravity), "direction": direction,
            "spread": spread, "shapeRadius": radius, "startRotation": [0, 360], "rotationSpeed": list(spin),
            "sortingOrder": order, "destroyWhenDone": True}


def effect(name, systems):
    # The root carries the longest-lived system, so the effect goes when its last particle dies.
    root = {"name": name, "components": [systems[0]]}
    if len(systems) > 1:
        root["children"] = [{"name": f"{name}_{i}", "components": [s]} for i, s in enumerate(systems[1:], 1)]
    return root


def splat(name, tint):
    return effect(name, [
        burst("wood_chip_1", 10, (350, 800), (34, 52), (1.0, 1.4), tint, tint[:7] + "00", radius=60),
        burst("wood_chip_2", 10, (300, 700), (26, 40), (0.8, 1.2), tint, tint[:7] + "00", radius=60),
        burst("wood_chip_3", 10, (300, 750), (36, 56), (0.8, 1.3), tint, tint[:7] + "00", radius=60),
    ])


EFFECTS = {
    "KnifeHitParticle": effect("KnifeHitParticle", [
        burst("wood_chip_2", 6, (150, 380), (10, 18), (0.35, 0.6), "#E8C48A", "#E8C48A00", gravity=(0, -1800),
              direction=270, spread=140),
        burst("spark", 2, (20, 60), (26, 36), (0.15, 0.25), "#FFF6D8", "#FFF6D800", gravity=(0, 0)),
    ]),
    "SplashParticle": effect("SplashParticle", [
        {"type": "ParticleSystem", "sprite": "glow", "duration": 0.05, "looping": False, "playOnAwake": True,
         "bursts": [{"time": 0, "count": 1}], "maxParticles": 1, "startLifetime": [0.18, 0.18],
         "startSpeed": [0, 0], "startSize": [330, 330], "endSize": 420, "startColor": "#FFFFFF55",
         "endColor": "#FFFFFF00", "gravity": [0, 0], "sortingOrder": 11, "destroyWhenDone": True},
    ]),
    "WoodSplatParticle": splat("WoodSplatParticle", "#FFFFFFFF"),
    "BlueWoodSplatParticle": splat("BlueWoodSplatParticle", "#A8CFFFFF"),
    "GoldHitParticle": effect("GoldHitParticle", [
        burst("coin_small", 6, (200, 420), (18, 26), (0.5, 0.8), gravity=(0, -1200)),
        burst("spark", 6, (80, 220), (22, 34), (0.25, 0.45), "#FFE27A", "#FFE27A00", gravity=(0, 0)),
    ]),
    "MoneyHitParticle": effect("MoneyHitParticle", [
        burst("cash_small", 5, (180, 380), (22, 30), (0.5, 0.8), gravity=(0, -1000)),
        burst("spark", 5, (80, 200), (22, 34), (0.25, 0.45), "#B8FFB0", "#B8FFB000", gravity=(0, 0)),
    ]),
    "StarHitParticle": effect("StarHitParticle", [
        burst("spark", 10, (120, 320), (24, 40), (0.3, 0.6), "#FFF08A", "#FFF08A00", gravity=(0, 0)),
    ]),
    "BoomExplosion": effect("BoomExplosion", [
        {"type": "ParticleSystem", "sprite": "explosion", "duration": 0.05, "looping": False,
         "playOnAwake": True, "bursts": [{"time": 0, "count": 1}], "maxParticles": 1,
         "startLifetime": [0.5, 0.5], "startSpeed": [0, 0], "startSize": [90, 90], "endSize": 280,
         "startColor": "#FFFFFF", "endColor": "#FFFFFF00", "gravity": [0, 0], "startRotation": [0, 360],
         "sortingOrder": 22, "destroyWhenDone": True},
        burst("spark", 12, (300, 700), (20, 36), (0.25, 0.5), "#FFC25A", "#FF6A0000", gravity=(0, 0), order=23),
        burst("wood_chip_2", 6, (250, 550), (12, 20), (0.5, 0.8), "#555555", "#55555500", order=21),
    ]),
}

PICKUPS = {
    "GoldItem": pickup("GoldItem", "Gold", "gold", 24, {
        "type": "Gold", "goldHitAudio": {"clip": "coin"}, "balanceEffect": {"template": "GoldHitParticle"},
        "goldHited": {"template": "GoldHitParticle"}}),
    "MoneyItem": pickup("MoneyItem", "Money", "money", 24, {
        "type": "Money", "moneyHitAudio": {"clip": "cash"}, "balanceEffect": {"template": "MoneyHitParticle"},
        "moneyHited": {"template": "MoneyHitParticle"}}),
    "BoomItem": pickup("BoomItem", "Boom", "bomb", 26, {
        "type": "Boom", "boomHitAudio": {"clip": "bomb"}, "boomRegion": 50,
        "boomEffect": {"template": "BoomExplosion"}, "boomHited": {"template": "BoomExplosion"}}, box=[40, 40]),
    "StarItem": pickup("StarItem", "Star", "star", 24, {
        "type": "Star", "starHitClip": {"clip": "star"}, "effectPrefab": {"template": "StarHitParticle"}}),
}


def write(directory, name, node):
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, name + ".json"), "w") as f:
        json.dump(node, f, indent=1)
        f.write("\n")


def main():
    written = []

    def out(name, node):
        write(TEMPLATES, name, node)
        written.append(name)

    for level, stages in LEVELS.items():
        assert len(stages) == 4, level
        for s, (knives, programmes, layouts) in enumerate(stages, 1):
            name = f"Stage_L{level:02d}_S{s}"
            art = WOODS[(level + s) % len(WOODS)]
            out(name, target(name, art, circle_component(knives, programmes, layouts)))
    for level, (knives, programmes, layouts) in BOSSES_PRE10.items():
        name = f"BossCfg_L{level:02d}"
        out(name, target(name, "boss_1", circle_component(knives, programmes, layouts, boss=True)))
    for name, knives, programmes, layouts in BOSS_HARD:
        out(name, target(name, "boss_1", circle_component(knives, programmes, layouts, boss=True)))
    for s, (knives, programmes, layouts) in enumerate(LATE_STAGES, 1):
        name = f"Stage_L11_S{s}"
        out(name, target(name, WOODS[s % len(WOODS)] if s != 3 else "wood_target_5",
                         circle_component(knives, programmes, layouts)))
    for name, art, label in BOSS_LOOKS:
        knives, programmes, layouts = BOSS_OWN
        out(name, target(name, art, circle_component(knives, programmes, layouts, boss=True, name=label)))
    # Level 1: the tutorial targets. Slow and steady, no knives in place; rewards come from the guide.
    out("GuideCircle", target("GuideCircle", "guide_target", circle_component(
        4, [[(5.0, -360, "lin")]], [], guide=True)))
    out("GuidBoss", target("GuidBoss", "boss_1", circle_component(
        5, [[(4.0, 360, "lin")]], [], boss=True, guide=True, name="Boss")))
    out("Knife", knife())
    out("KnifeIcon", knife_icon())
    for name, node in PICKUPS.items():
        out(name, node)
    for name, node in EFFECTS.items():
        out(name, node)

    write(TABLES, "RewardCounts", {
        "circleRewardConfigs": CIRCLE_REWARDS,
        "bossRewardConfigs": BOSS_REWARDS,
        "bossLevelConfig": BOSS_BANDS,
        "pre10StageConfigs": [f"Stage_L{l:02d}_S{s}" for l in range(2, 11) for s in range(1, 5)],
        "pre10BossConfigs": [f"BossCfg_L{l:02d}" for l in range(2, 9)],
        "BossConfigPrefabs": [{"Bossname": n, "BossPrefab": {"template": n}} for n, *_ in BOSS_HARD],
        "BossPrefabs": [{"Bossname": label, "BossPrefab": {"template": n}} for n, _, label in BOSS_LOOKS],
        "circlePrefabs": [f"Stage_L11_S{s}" for s in range(1, len(LATE_STAGES) + 1)],
        "GuideCircle": "GuideCircle",
        "GuidBoss": "GuidBoss",
        "knifePrefab": "Knife",
        "goldPrefab": "GoldItem",
        "moneyPrefab": "MoneyItem",
        "boomPrefab": "BoomItem",
        "spStarPrefab": "StarItem",
    })
    print(f"wrote {len(written)} templates and tables/RewardCounts.json")


if __name__ == "__main__":
    main()
