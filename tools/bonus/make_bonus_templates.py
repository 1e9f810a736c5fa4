#!/usr/bin/env python3
"""Writes the bonus screens' templates (special level, lucky wheel, their dialogs) into content/templates.

The layouts are kept here as code so the screens stay consistent; edit this script, run it from the
repository root (python3 tools/bonus/make_bonus_templates.py) and commit the JSON it writes."""
import json
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "content", "templates")


def node(name, size=(0, 0), pos=(0, 0), anchor=(0.5, 0.5), pivot=(0.5, 0.5), comps=None, children=None,
         active=True, stretch=False, scale=None, rot=None, tag=None):
    r = {"anchorMin": [0, 0] if stretch else list(anchor), "anchorMax": [1, 1] if stretch else list(anchor),
         "pivot": list(pivot), "size": [0, 0] if stretch else list(size), "pos": list(pos)}
    if scale is not None:
        r["scale"] = list(scale)
    if rot is not None:
        r["rot"] = rot
    n = {"name": name, "rect": r}
    if tag:
        n["tag"] = tag
    if not active:
        n["active"] = False
    if comps:
        n["components"] = comps
    if children:
        n["children"] = children
    return n


def img(sprite, color=None, ray=False, **kw):
    c = {"type": "Image", "sprite": sprite, "raycastTarget": ray}
    if color:
        c["color"] = color
    c.update(kw)
    return c


def text(t, size, color="#FFFFFF", bold=True, outline=None, ow=2, align="MiddleCenter", key=None, ray=False,
         wrap=False):
    c = [{"type": "Text", "text": t, "fontSize": size, "color": color, "bold": bold, "alignment": align,
          "raycastTarget": ray, "wrap": wrap}]
    if outline:
        c[0]["outlineColor"] = outline
        c[0]["outlineWidth"] = ow
    if key:
        c.append({"type": "LocalTool", "text_key": key})
    return c


def button():
    return {"type": "Button", "transition": "scale"}


def label(name, t, size, key=None, pos=(0, 4), box=(300, 80), color="#FFFFFF", outline="#00000080"):
    return node(name, box, pos, comps=text(t, size, color, outline=outline, key=key))


def big_button(name, sprite, t, key, pos, size=(320, 100), icon=None, font=34, active=True):
    kids = [label("Label", t, font, key, pos=(28 if icon else 0, 4), box=(size[0] - 30, size[1] - 20))]
    if icon:
        kids.append(node("Icon", (56, 42), (-size[0] / 2 + 52, 4), comps=[img(icon)]))
    return node(name, size, pos, comps=[img(sprite, ray=True), button()], children=kids, active=active)


def link_button(name, t, key, pos, active=True):
    return node(name, (300, 54), pos, comps=text(t, 26, "#7A5A40", bold=False, key=key, ray=True) + [button()],
                active=active)


def dim(alpha="B8", ray=True, name="Dim", extra=None):
    comps = [img("dim", "#000000" + alpha, ray=ray)]
    if extra:
        comps += extra
    return node(name, stretch=True, comps=comps)


def write(name, n):
    with open(os.path.join(OUT, name + ".json"), "w") as f:
        json.dump(n, f, indent=1)
        f.write("\n")


def anim(default, states):
    return {"type": "Animator", "defaultState": default, "states": states}


# ---------------------------------------------------------------- special level

def chest(name, sprite, active):
    return node(name, (300, 260), comps=[img(sprite), anim("idle", {
        "idle": {"length": 1.4, "loop": True, "scale": [[0, 1, 1], [0.7, 1.03, 0.98], [1.4, 1, 1]]},
        "hit": {"length": 0.16, "scale": [[0, 1.08, 0.92], [0.08, 0.94, 1.06], [0.16, 1, 1]],
                "position": [[0, 0, 0], [0.05, 0, 10], [0.16, 0, 0]]}})], active=active)


def broken(name, sprite):
    return node(name, (300, 260), comps=[img(sprite), anim("hit", {
        "hit": {"length": 0.5, "scale": [[0, 0.6, 0.6], [0.2, 1.2, 1.2], [0.5, 1, 1]]}})], active=False)


def sp_level():
    box_area = node("BoxArea", (360, 300), (0, 50), children=[
        node("Halo", (520, 520), comps=[img("glow", "#FFD36A70")]),
        node("Chest", (260, 220), comps=[
            {"type": "SpLevelBox", "goldBox": {"path": "./goldBox"}, "moneyBox": {"path": "./moneyBox"},
             "boxLight": {"path": "./boxLight"}, "spLevelController": {"path": "~"},
             "goldParticle": {"template": "SpHitGold"}, "moneyParticle": {"template": "SpHitCash"},
             "hitboxCilp": {"clip": "chest_hit"}},
            {"type": "BoxCollider2D", "size": [240, 200], "isTrigger": True}], children=[
            chest("goldBox", "chest_gold", True),
            chest("moneyBox", "chest_cash", False),
            node("boxLight", (340, 300), comps=[img("glow", "#FFFFFFD0"), anim("Sprite", {
                "Sprite": {"length": 0.18, "alpha": [[0, 1], [0.18, 0]], "scale": [[0, 0.8, 0.8], [0.18, 1.15, 1.15]]}})],
                 active=False)]),
        broken("GoldBreak", "chest_gold_broken"),
        broken("CashBreak", "chest_cash_broken"),
    ])
    hp = node("Hp", (460, 44), (0, -130), children=[
        node("BarBg", (420, 36), (20, 0), comps=[img("bar_bg")]),
        node("BarFill", (420, 36), (20, 0), comps=[img("bar_fill", imageType="filled", fillMethod="horizontal",
                                                        fillOrigin=0, fillAmount=1)]),
        node("BoxIcon", (70, 60), (-214, 2), comps=[img("chest")]),
    ])
    screen = node("Screen", stretch=True, children=[
        node("Bg", stretch=True, comps=[img("bg_splevel", ray=True), button()]),
        node("Title", (520, 110), (0, 340), comps=[img("ribbon")], children=[
            node("Label", (440, 60), (0, 8), comps=text("PETI GILA", 40, outline="#6A1020", ow=3, key="string_sp_title"))]),
        node("Timer", (190, 66), (0, 250), comps=[img("pill", "#1B1230E0")], children=[
            node("Clock", (44, 44), (-62, 0), comps=[img("icon_energy", "#FFE08A")]),
            node("timerText", (120, 56), (18, 0), comps=text("15s", 40, "#FFFFFF", outline="#00000080"))]),
        box_area,
        hp,
        node("bulletParent", stretch=True),
        node("Cannon", (160, 180), (0, -390), scale=(1.3, 1.3), comps=[img("cannon"), anim("idle", {
            "idle": {"length": 1.2, "loop": True, "scale": [[0, 1, 1], [0.6, 1.02, 0.98], [1.2, 1, 1]]},
            "open": {"length": 0.12, "scale": [[0, 1.05, 0.86], [0.06, 0.96, 1.08], [0.12, 1, 1]]},
            "close": {"length": 0.3, "scale": [[0, 0.9, 0.9], [0.3, 1, 1]]}})], children=[
            node("bulletPos", (10, 10), (0, 76))]),
        node("Hint", (600, 50), (0, -540), comps=text("Ketuk layar untuk menembak!", 28, "#FFE08A", outline="#00000090",
                                                       key="string_sp_hint")),
        node("breakPanel", (420, 100), (0, 250), active=False, comps=[img("pill", "#3B2A5AF0")], children=[
            node("Text", (400, 90), (0, 0), comps=text("", 56, "#FFE08A", outline="#6A3A00", ow=3))]),
        node("guidePlay", (600, 260), (0, -235), active=False, children=[
            node("Hand", (120, 140), (60, -40), pivot=(0.36, 0.96), comps=[img("hand"), anim("tap", {
                "tap": {"length": 0.8, "loop": True, "scale": [[0, 1, 1], [0.4, 0.85, 0.85], [0.8, 1, 1]]}})]),
            node("Text", (600, 60), (0, 60), comps=text("Tembak petinya sebanyak mungkin!", 30, outline="#00000090",
                                                        key="string_sp_guide"))]),
        node("readyPanel", stretch=True, children=[
            dim("90", ray=True),
            node("Ribbon", (520, 110), (0, 60), comps=[img("ribbon"), anim("pop", {
                "pop": {"length": 1.7, "scale": [[0, 0.3, 0.3], [0.25, 1.1, 1.1], [0.4, 1, 1], [1.4, 1, 1], [1.7, 1.2, 1.2]],
                        "alpha": [[0, 1], [1.4, 1], [1.7, 0]]}})], children=[
                node("Label", (460, 60), (0, 8), comps=text("SIAP... TEMBAK!", 42, outline="#6A1020", ow=3, key="string_sp_ready"))]),
            node("Sub", (600, 50), (0, -40), comps=text("15 detik untuk membuka peti!", 28, "#FFE08A", outline="#00000090",
                                                        key="string_sp_ready_sub"))]),
    ])
    root = node("SpLevel", stretch=True, comps=[
        {"type": "SpLevelController", "screen": {"path": "./Screen"}, "bulletPrefab": {"template": "SpBullet"},
         "paoObj": {"path": "./Screen/Cannon"}, "bulletPos": {"path": "./Screen/Cannon/bulletPos"},
         "bulletParent": {"path": "./Screen/bulletParent"}, "spBox": {"path": "./Screen/BoxArea/Chest"},
         "readyPanel": {"path": "./Screen/readyPanel"}, "timerText": {"path": "./Screen/Timer/timerText"},
         "fireclip": {"clip": "cannon_fire"}, "readyGo": {"clip": "ready_go"}, "breakClip": {"clip": "chest_break"}, "guidePlay": {"path": "./Screen/guidePlay"},
         "textAddReward": {"template": "SpRewardText"}, "textColor": "#FF5A4A", "breakPanel": {"path": "./Screen/breakPanel"},
         "processBar": {"path": "./Screen/Hp/BarFill"}, "boxIcon": {"path": "./Screen/Hp/BoxIcon"},
         "normal": {"sprite": "chest"}, "hited": {"sprite": "chest_broken"}, "btnFire": {"path": "./Screen/Bg"}},
        {"type": "G_SpRewardConfig", "table": "tables/SpLevelRewards.json"}], children=[screen])
    write("SpLevel", root)
    for name, sprite, tint in (("SpHitGold", "coin_small", "#FFE27A"), ("SpHitCash", "cash_small", "#B8FFB0")):
        bits = []
        for i, (dx, dy, r) in enumerate(((-70, 50, -200), (-30, 80, 160), (30, 90, -120), (75, 45, 220), (0, 60, 90))):
            bits.append(node("Bit%d" % i, (30, 22) if sprite == "cash_small" else (26, 26), comps=[img(sprite), anim("fly", {
                "fly": {"length": 0.5, "position": [[0, 0, 0], [0.25, dx * 0.8, dy], [0.5, dx, dy * 0.4]],
                        "rotation": [[0, 0], [0.5, r]], "alpha": [[0, 1], [0.3, 1], [0.5, 0]]}})]))
        bits.append(node("Spark", (90, 90), comps=[img("spark", tint), anim("fly", {
            "fly": {"length": 0.3, "scale": [[0, 0.4, 0.4], [0.12, 1.2, 1.2], [0.3, 0.6, 0.6]], "alpha": [[0, 1], [0.3, 0]]}})]))
        write(name, node(name, (10, 10), comps=[anim("play", {"play": {"length": 0.55}}), {"type": "DragonEffectBase"}],
                         children=bits))
    write("SpBullet", node("SpBullet", (42, 63), tag="Bullet", comps=[
        img("bullet"), {"type": "Rigidbody2D", "bodyType": "Kinematic", "gravityScale": 0},
        {"type": "BoxCollider2D", "size": [30, 50], "isTrigger": True}, {"type": "Bullet", "speed": 30}]))
    write("SpRewardText", node("SpRewardText", (220, 60), comps=text("+0", 30, "#FFE08A", outline="#5A2A00", ow=3) +
                               [{"type": "RewardText"}]))


def small_dialog(name, comp, title, title_key, body, body_key, kids):
    return node(name, stretch=True, comps=[comp], children=[
        dim(),
        node("Bg", (560, 420), comps=[img("panel_small", ray=True)], children=[
            node("Title", (460, 60), (0, 155), comps=text(title, 36, outline="#3A1A6A", ow=3, key=title_key)),
            node("Body", (480, 120), (0, 50), comps=text(body, 28, "#5A3A20", bold=False, key=body_key, wrap=True)),
        ] + kids)])


def sp_dialogs():
    write("SpLevelEnd", small_dialog(
        "SpLevelEnd", {"type": "SpLevelEndLayer", "tryAgainPanel": {"path": "./Bg/tryAgainPanel"},
                       "btnConfirm": {"path": "./Bg/btnConfirm"}},
        "PETI GILA", "string_sp_title", "Semua hadiah sudah masuk ke saldomu.", "string_sp_end_body", [
            node("tryAgainPanel", (520, 220), (0, -80), children=[
                big_button("btnVideo", "btn_green", "COBA LAGI", "string_sp_retry", (0, 30), (340, 100), icon="video_icon"),
                link_button("btnGiveUp", "Tidak, terima kasih", "string_sp_no_thanks", (0, -60))]),
            big_button("btnConfirm", "btn_yellow", "OKE", "string_ok", (0, -90), (280, 96), active=False)]))
    write("SpLevelTipsLayer", small_dialog(
        "SpLevelTipsLayer", {"type": "BonusTipsLayer"}, "PETI GILA", "string_sp_title",
        "Tancapkan pisau untuk mengisi pintu peti. Saat penuh, ketuk pintunya!", "string_sp_tips",
        [big_button("btnOk", "btn_yellow", "OKE", "string_ok", (0, -110), (280, 96))]))
    write("SpLevelNoChanceLayer", small_dialog(
        "SpLevelNoChanceLayer", {"type": "BonusTipsLayer"}, "PETI GILA", "string_sp_title",
        "Kesempatan peti hari ini sudah habis. Kembali lagi besok!", "string_sp_nochance",
        [big_button("btnOk", "btn_yellow", "OKE", "string_ok", (0, -110), (280, 96))]))


# ---------------------------------------------------------------- lucky wheel

def wheel():
    root = node("wheelGame", stretch=True, comps=[
        {"type": "WheelController", "table": "tables/Wheel.json", "wheelObj": {"path": "./Wheel"},
         "rewardItemPrefab": {"template": "WheelRewardItem"}, "wheelCenter": {"path": "./Wheel/wheelCircle/wheelCenter"},
         "wheelCircle": {"path": "./Wheel/wheelCircle"}, "spinSfx": {"clip": "wheel_spin"},
         "goldSprite": {"sprite": "coin_stack"}, "moneySprite": {"sprite": "money"},
         "btnSpin": {"path": "./btnSpin"}, "btnClose": {"path": "./btnClose"}, "box": {"path": "./SpinBox/box"},
         "text_left": {"path": "./SpinBox/Count/text_left"}}], children=[
        dim("C8"),
        node("Rays", (900, 900), (0, 40), comps=[img("glow", "#FFD36A50")]),
        node("Title", (560, 110), (0, 440), comps=[img("ribbon")], children=[
            node("Label", (480, 60), (0, 8), comps=text("RODA KEBERUNTUNGAN", 34, outline="#6A1020", ow=3,
                                                        key="string_wheel_title"))]),
        node("Wheel", (600, 600), (0, 40), children=[
            node("wheelCircle", (600, 600), comps=[img("wheel")], children=[
                node("wheelCenter", (10, 10), scale=(1.25, 1.25))]),
            node("Frame", (600, 600), comps=[img("wheel_frame")]),
            node("Pointer", (80, 110), (0, 286), pivot=(0.5, 0.7), comps=[img("wheel_pointer")])]),
        big_button("btnSpin", "btn_yellow", "PUTAR!", "string_wheel_spin", (0, -350), (340, 108), font=40),
        node("SpinBox", (200, 200), (-220, -470), children=[
            node("box", (140, 130), (0, 20), comps=[img("spin_box", ray=True), button(), anim("1", {
                "1": {"length": 2.0, "loop": True, "position": [[0, 0, 20], [1.0, 0, 28], [2.0, 0, 20]]},
                "2": {"length": 0.6, "loop": True, "rotation": [[0, -8], [0.15, 8], [0.3, -8], [0.45, 8], [0.6, -8]],
                      "scale": [[0, 1.1, 1.1], [0.3, 1.2, 1.2], [0.6, 1.1, 1.1]]}})]),
            node("Count", (150, 44), (0, -62), comps=[img("pill", "#1B1230E0")], children=[
                node("text_left", (140, 40), comps=text("0/5", 26, "#FFE08A"))])]),
        node("BoxHint", (240, 40), (-220, -552), comps=text("5 putaran = 3.500 koin", 20, "#FFFFFFC0", bold=False,
                                                              key="string_wheel_box_hint")),
        node("btnClose", (64, 64), (305, 370), comps=[img("btn_close", ray=True), button()]),
    ])
    write("wheelGame", root)
    write("WheelRewardItem", node("WheelRewardItem", (130, 120), children=[
        node("Icon", (78, 64), (0, 20), comps=[img("coin_stack", preserveAspect=True)]),
        node("Text", (150, 44), (0, -34), comps=text("0", 30, "#FFFFFF", outline="#3A1A00", ow=3))]))
    write("WheelStripCell", node("WheelStripCell", (92, 72), comps=[img("cell_normal")], children=[
        node("Text", (90, 60), (0, 2), comps=text("x1", 30, "#FFFFFF", outline="#2A0A40", ow=2))]))
    write("WheelGameEnd", node("WheelGameEnd", stretch=True, comps=[
        {"type": "WheelGameEndLayer", "textPanel": {"path": "./Bg/multiplePanel/Offset/textPanel"},
         "item": {"template": "WheelStripCell"}, "goldText": {"path": "./Bg/goldPanel/goldText"},
         "moneyText": {"path": "./Bg/moneyPanel/moneyText"}, "goldPanel": {"path": "./Bg/goldPanel"},
         "moneyPanel": {"path": "./Bg/moneyPanel"}, "multiplePanel": {"path": "./Bg/multiplePanel"},
         "btnGetReward": {"path": "./Bg/btnGetReward"}, "btnVideo": {"path": "./Bg/btnVideo"},
         "btnWithoutMulti": {"path": "./Bg/btnWithoutMulti"}, "btnMultiGetReward": {"path": "./Bg/btnMultiGetReward"},
         "normal": {"sprite": "cell_normal"}, "force": {"sprite": "cell_force"}, "space": 98}], children=[
        dim(),
        node("Bg", (600, 760), comps=[img("panel", ray=True)], children=[
            node("Title", (480, 70), (0, 318), comps=text("SELAMAT!", 42, outline="#3A1A6A", ow=3, key="string_wheel_win")),
            node("Glow", (420, 420), (0, 150), comps=[img("glow", "#FFD36A70")]),
            node("Prize", (200, 172), (0, 160), comps=[img("balance_box")]),
            node("goldPanel", (360, 72), (0, 30), comps=[img("pill", "#3B2A5AE8")], children=[
                node("Icon", (56, 56), (-140, 0), comps=[img("icon_gold")]),
                node("goldText", (260, 64), (20, 0), comps=text("+0", 42, "#FFE08A"))]),
            node("moneyPanel", (360, 72), (0, 30), active=False, comps=[img("pill", "#3B2A5AE8")], children=[
                node("Icon", (56, 56), (-140, 0), comps=[img("icon_money")]),
                node("moneyText", (260, 64), (20, 0), comps=text("+0", 42, "#A8FFB0"))]),
            node("multiplePanel", (500, 88), (0, -78), comps=[img("pill", "#2A1A4AF0"), {"type": "RectMask"}], children=[
                node("Offset", (10, 10), (-163.53, 0), children=[node("textPanel", (10, 10))]),
                node("Window", (104, 84), comps=[img("cell_force", "#FFFFFF40")])]),
            node("Arrow", (40, 50), (0, -26), pivot=(0.5, 0.1), rot=0, comps=[img("arrow_pointer")]),
            big_button("btnVideo", "btn_green", "KALIKAN", "string_wheel_multiply", (0, -196), (360, 100), icon="video_icon"),
            link_button("btnWithoutMulti", "Ambil saja", "string_just_take", (0, -290)),
            big_button("btnMultiGetReward", "btn_yellow", "AMBIL", "string_wheel_take", (0, -210), (300, 100)),
            big_button("btnGetReward", "btn_yellow", "AMBIL", "string_wheel_take", (0, -210), (300, 100), active=False),
        ])]))


if __name__ == "__main__":
    sp_level()
    sp_dialogs()
    wheel()
