#!/usr/bin/env python3
"""Writes the cash-out screens' templates into content/templates/: the cash-out panel and its tier row,
the prerequisite dialogs, the confirmation, the offerwall dialogs and the cash-out SDK stand-in's own
screens. Layouts live here so they stay consistent; run it after changing one and look at the result
(build/vostrel --headless --scene ... --screenshot). Child paths the code finds are fixed by the code."""
import json
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "content", "templates")

CREAM = "#5A3A20"
WHITE = "#FFFFFF"
GOLD = "#FFD54F"
PURPLE = "#2A0F4A"


def rect(size=(0, 0), pos=(0, 0), amin=(0.5, 0.5), amax=(0.5, 0.5), pivot=(0.5, 0.5)):
    return {"anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot), "size": list(size), "pos": list(pos)}


def stretch():
    return rect((0, 0), (0, 0), (0, 0), (1, 1))


def node(name, r, comps=None, children=None, active=True):
    n = {"name": name, "rect": r}
    if comps:
        n["components"] = comps
    if children:
        n["children"] = children
    if not active:
        n["active"] = False
    return n


def image(sprite, color=None, raycast=False, **kw):
    c = {"type": "Image", "sprite": sprite, "raycastTarget": raycast}
    if color:
        c["color"] = color
    c.update(kw)
    return c


def text(s, size=28, color=WHITE, bold=False, align="MiddleCenter", wrap=False, outline=None, key=None):
    c = {"type": "Text", "text": s, "fontSize": size, "color": color, "bold": bold, "alignment": align,
         "raycastTarget": False, "wrap": wrap}
    if outline:
        c["outlineColor"] = outline
        c["outlineWidth"] = 2
    out = [c]
    if key:
        out.append({"type": "LocalTool", "text_key": key})
    return out


def label(name, s, size, pos, w=400, h=50, **kw):
    return node(name, rect((w, h), pos), text(s, size, **kw))


def button(name, sprite, pos, size=(280, 96), caption=None, caption_size=32, children=None, active=True):
    kids = []
    if caption is not None:
        kids.append(node("Text", rect((size[0] - 20, size[1] - 20), (0, 4)),
                         text(caption, caption_size, WHITE, True, outline="#00000080")))
    kids += children or []
    return node(name, rect(size, pos), [image(sprite, raycast=True), {"type": "Button", "transition": "scale"}],
                kids, active)


def bar(name, pos, w, h=32, fill=1.0):
    return node(name + "_bg", rect((w + 8, h + 8), pos), [image("bar_bg")], [
        node(name, rect((w, h), (0, 0)), [image("bar_fill", imageType="filled", fillMethod="horizontal",
                                                 fillOrigin=0, fillAmount=fill)])])


def dialog(name, comp, bg_size, body):
    return node(name, stretch(), [comp], [
        node("Dim", stretch(), [image("dim", "#000000B8", True)]),
        node("Bg", rect(bg_size, (0, 0)), [image("panel", raycast=True)], body),
    ])


def write(name, tree):
    with open(os.path.join(OUT, name + ".json"), "w") as f:
        json.dump(tree, f, indent=1, ensure_ascii=False)
        f.write("\n")


# ---------------------------------------------------------------- the cash-out panel

def redeem_item():
    tag = lambda name, s, color: node(name, rect((120, 40), (-220, 58)), [image("tag", color)], [
        node("Text", rect((110, 34), (0, 2)), text(s, 18, WHITE, True))], False)
    return node("RedeemItem", rect((620, 150), (0, 0)), [image("cashout_card")], [
        node("rp_bg", rect((250, 64), (-160, 8)), [], [
            node("icon", rect((78, 48), (-80, 0)), [image("rupiah_note", preserveAspect=True)]),
            node("rp", rect((60, 40), (-15, 0)), text("RP", 24, GOLD, True)),
            node("text_amount", rect((150, 56), (85, 0)), text("300", 38, WHITE, True, "MiddleLeft",
                                                              outline=PURPLE)),
        ]),
        tag("tips_daily", "Harian", "#E65100"),
        tag("tips_total", "Sekali", "#6A1B9A"),
        tag("tips_newuser", "Baru", "#2E7D32"),
        button("btn_redeem", "btn_green", (200, 8), (200, 76), "Tarik Dana", 26),
        node("text_disabled", rect((280, 40), (-150, -45)),
             text("Selesaikan tingkat sebelumnya", 20, "#C9B8E8", align="MiddleLeft"), [], False),
        node("condition", rect((580, 56), (0, -44)), [], [
            # The card's coin stack fills its lower right corner: the condition keeps left of it.
            node("text_condition", rect((330, 28), (-125, 12)), text("Total menonton 10 video", 18, "#E8DDF8",
                                                                    align="MiddleLeft")),
            node("text_process", rect((110, 28), (85, 12)), text("0/10", 20, GOLD, True, "MiddleRight")),
            node("img_bar_bg", rect((448, 18), (-66, -14)), [image("bar_bg")]),
            node("img_bar", rect((440, 12), (-66, -14)), [image("bar_fill", imageType="filled", fillMethod="horizontal",
                                                               fillOrigin=0, fillAmount=0)]),
        ]),
    ])


def redeem_layer():
    dollar = node("dollar_bg", rect((660, 250), (0, 390)), [image("balance_panel")], [
        node("icon", rect((64, 64), (-270, 62)), [image("icon_money", preserveAspect=True)]),
        label("title", "Saldo uang", 24, (-110, 82), 260, 36, color="#C9B8E8", align="MiddleLeft"),
        label("text_dollar", "0,00", 48, (-110, 36), 260, 60, bold=True, align="MiddleLeft", outline=PURPLE),
        button("btn_redeem", "btn_yellow", (200, 50), (210, 80), "Tarik", 30),
        node("bar_bg", rect((568, 40), (0, -40)), [image("bar_bg")]),
        node("bar", rect((560, 32), (0, -40)), [image("bar_fill", imageType="filled", fillMethod="horizontal",
                                                     fillOrigin=0, fillAmount=0)]),
        node("text_process", rect((300, 32), (0, -40)), text("0/10", 22, WHITE, True, outline=PURPLE)),
        label("text_limit", "Total Hari Login 0/10", 24, (0, -92), 600, 36, color=GOLD, bold=True),
    ])
    token = node("token_bg", rect((660, 860), (0, -180)), [image("balance_panel")], [
        node("top", rect((620, 90), (0, 370)), [], [
            node("icon", rect((56, 56), (-270, 0)), [image("icon_gold", preserveAspect=True)]),
            node("text_token", rect((260, 60), (-100, 0)),
                 text("0", 44, WHITE, True, "MiddleLeft", outline=PURPLE) + [{"type": "IntNumAttr"}]),
            label("text_rp", "\u2248RP 0", 30, (172, 0), 240, 50, color=GOLD, bold=True, align="MiddleRight"),
        ]),
        node("Scroll", rect((640, 730), (0, -40)), [
            {"type": "ScrollView", "content": {"path": "./Viewport/Content"}, "viewport": {"path": "./Viewport"},
             "horizontal": False, "vertical": True, "movementType": "elastic"}], [
            node("Viewport", stretch(), [image("white", "#FFFFFF01", True), {"type": "RectMask"}], [
                node("Content", rect((640, 0), (0, 0), (0.5, 1), (0.5, 1), (0.5, 1)), [
                    {"type": "VerticalLayoutGroup", "padding": [10, 10, 8, 8], "spacing": 12,
                     "childAlignment": "UpperCenter"},
                    {"type": "ContentSizeFitter", "verticalFit": "preferred"}]),
            ]),
        ]),
    ])
    bottom = node("bottom", rect((720, 52), (0, -616)), [image("white", "#00000066"), {"type": "RectMask"}], [
        node("1", rect((900, 44), (490, 0)), text("", 24, "#FFE9A8", align="MiddleCenter")),
        node("2", rect((900, 44), (490, 0)), text("", 24, "#FFE9A8", align="MiddleCenter")),
    ])
    bg = node("Bg", stretch(), [image("bg_home", "#8C6CC8", True)], [
        node("Shade", stretch(), [image("dim", "#1A0833A0")]),
        node("title", rect((420, 70), (0, 580)), text("Tarik Dana", 44, WHITE, True, outline=PURPLE)),
        button("btn_back", "btn_back", (-300, 580), (80, 80)),
        button("btn_history", "btn_history", (300, 580), (80, 80)),
        dollar, token, bottom,
    ])
    return node("RedeemLayer", stretch(), [
        {"type": "RedeemLayer", "btn_enable": {"sprite": "btn_green"}, "btn_disable": {"sprite": "btn_grey"},
         "list_content": {"path": "./Bg/token_bg/Scroll/Viewport/Content"}, "redeem_item": {"template": "RedeemItem"}}],
        [bg], active=False)


# ---------------------------------------------------------------- the dialogs

def amount_row(pos):
    return node("amount", rect((360, 70), pos), [], [
        node("icon", rect((92, 56), (-120, 0)), [image("rupiah_note", preserveAspect=True)]),
        node("rp", rect((60, 50), (-40, 0)), text("RP", 30, "#B71C1C", True)),
    ])


def need_token():
    body = [
        node("Title", rect((460, 64), (0, 323)), text("Token belum cukup", 34, WHITE, True, outline=PURPLE)),
        amount_row((-40, 210)),
        node("text_amount", rect((200, 70), (90, 210)), text("300", 44, "#B71C1C", True, "MiddleLeft")),
        node("cost", rect((300, 50), (0, 130)), [
            {"type": "HorizontalLayoutGroup", "spacing": 8, "childAlignment": "MiddleCenter"}], [
            node("label", rect((100, 44), (0, 0)), text("Harga", 26, CREAM)),
            node("icon", rect((40, 40), (0, 0)), [image("icon_gold", preserveAspect=True)]),
            node("text_cost", rect((140, 44), (0, 0)), text("30.000", 30, CREAM, True)),
        ]),
        node("bar_bg", rect((468, 40), (0, 60)), [image("bar_bg")], []),
        node("bar", rect((460, 32), (0, 60)), [image("bar_fill", imageType="filled", fillMethod="horizontal",
                                                     fillOrigin=0, fillAmount=0)]),
        node("text_process", rect((400, 40), (0, 60)), text("0 / 30000", 24, WHITE, True, outline=PURPLE)),
        node("ad_enable", rect((560, 300), (0, -150)), [], [
            node("text_desc", rect((480, 80), (0, 90)),
                 text("Tonton video pendek untuk mendapat 5.000 token", 26, CREAM, wrap=True)),
            button("btn_ad", "btn_green", (0, -10), (340, 100), None, children=[
                node("icon", rect((56, 42), (-120, 4)), [image("video_icon", preserveAspect=True)]),
                node("text", rect((200, 40), (20, 18)), text("+5.000", 30, WHITE, True, outline="#00000080")),
                node("text_adtimes", rect((200, 30), (20, -20)), text("Klaim(20/20)", 22, WHITE)),
            ]),
            button("btn_later", "btn_grey", (0, -120), (240, 76), "Nanti", 28),
        ]),
        button("btn_cool", "btn_yellow", (0, -180), (280, 96), "OKE", 34, active=False),
        button("btn_close", "btn_close", (262, 340), (64, 64)),
    ]
    return dialog("RNeedTokenLayer", {"type": "RNeedTokenLayer"}, (600, 760), body)


def need_ad():
    body = [
        node("Title", rect((460, 64), (0, 323)), text("Tonton video dulu", 34, WHITE, True, outline=PURPLE)),
        amount_row((-40, 210)),
        node("text_amount", rect((200, 70), (90, 210)), text("300", 44, "#B71C1C", True, "MiddleLeft")),
        node("text_limit", rect((480, 44), (0, 130)), text("Total menonton 30 video hari ini", 26, CREAM, True)),
        node("bar_bg", rect((468, 40), (0, 60)), [image("bar_bg")], []),
        node("bar", rect((460, 32), (0, 60)), [image("bar_fill", imageType="filled", fillMethod="horizontal",
                                                     fillOrigin=0, fillAmount=0)]),
        node("text_process", rect((300, 40), (0, 60)), text("0/30", 24, WHITE, True, outline=PURPLE)),
        node("ad_enable", rect((560, 300), (0, -150)), [], [
            node("text_desc", rect((480, 60), (0, 90)), text("Masih harus menonton 30 iklan", 28, CREAM, wrap=True)),
            button("btn_ad", "btn_green", (0, -10), (340, 100), None, children=[
                node("icon", rect((56, 42), (-120, 4)), [image("video_icon", preserveAspect=True)]),
                node("Text", rect((220, 40), (20, 0)), text("Klaim(50/50)", 28, WHITE, True, outline="#00000080")),
            ]),
            button("btn_later", "btn_grey", (0, -120), (240, 76), "Nanti", 28),
        ]),
        button("btn_cool", "btn_yellow", (0, -180), (280, 96), "OKE", 34, active=False),
        button("btn_close", "btn_close", (262, 340), (64, 64)),
    ]
    return dialog("RNeedADLayer", {"type": "RNeedADLayer"}, (600, 760), body)


def redeem_tips():
    body = [
        node("Title", rect((460, 64), (0, 323)), text("Berhasil!", 36, WHITE, True, outline=PURPLE)),
        node("Glow", rect((260, 260), (0, 130)), [image("glow", "#FFE08280")]),
        node("Icon", rect((130, 130), (0, 130)), [image("checkmark", preserveAspect=True)]),
        node("Desc", rect((480, 140), (0, -60)),
             text("Penarikan dana berhasil diajukan. Dana akan masuk ke akunmu setelah diproses.", 26, CREAM,
                  wrap=True)),
        button("Btn_Ok", "btn_yellow", (0, -230), (300, 100), "OKE", 36),
    ]
    return dialog("RedeemTipsLayer", {"type": "RedeemTipsLayer"}, (600, 760), body)


def adjoe_tips():
    body = [
        node("Title", rect((460, 64), (0, 323)), text("Tugas berhadiah", 34, WHITE, True, outline=PURPLE)),
        node("Icon", rect((140, 140), (0, 150)), [image("icon_energy", preserveAspect=True)]),
        node("Desc", rect((480, 180), (0, -40)),
             text("Selesaikan tugas dari aplikasi lain (pasang, capai target) dan dapatkan energi sebagai hadiah.",
                  26, CREAM, wrap=True)),
        button("btn_go", "btn_green", (0, -230), (300, 100), "Mulai", 36),
        button("btn_close", "btn_close", (262, 340), (64, 64)),
    ]
    return dialog("AdJoeTipsLayer", {"type": "AdJoeTipsLayer"}, (600, 760), body)


def adjoe_reward():
    body = [
        node("Title", rect((460, 64), (0, 323)), text("Hadiah tugas", 34, WHITE, True, outline=PURPLE)),
        node("Glow", rect((260, 260), (0, 130)), [image("glow", "#9FD3FF80")]),
        node("Icon", rect((130, 130), (0, 130)), [image("icon_energy", preserveAspect=True)]),
        node("text_amount", rect((300, 80), (0, -30)), text("+0", 56, "#3F7A2A", True)),
        label("Desc", "energi", 28, (0, -90), 300, 40, color=CREAM),
        button("btn_get", "btn_yellow", (0, -230), (300, 100), "Ambil", 36),
    ]
    return dialog("AdJoeRewardLayer", {"type": "AdJoeRewardLayer"}, (600, 760), body)


# ---------------------------------------------------------------- the cash-out SDK stand-in

def cashout_sdk():
    card = lambda children: children
    account = node("Account", stretch(), [], [
        label("lblProduct", "Tukar 30.000 token dengan RP 300", 28, (0, 250), 560, 50, color="#1B3A5C", bold=True),
        label("hint", "Nomor e-wallet (DANA / OVO / GoPay)", 24, (0, 170), 560, 40, color="#51657A"),
        node("Field", rect((520, 80), (0, 100)), [
            image("white", "#EEF3F8", True),
            {"type": "InputField", "characterLimit": 13, "contentType": "integer",
             "textComponent": {"path": "./Text"}, "placeholder": {"path": "./Placeholder"}}], [
            node("Text", rect((490, 70), (0, 0)), text("", 32, "#1B3A5C", align="MiddleLeft")),
            node("Placeholder", rect((490, 70), (0, 0)), text("08xxxxxxxxxx", 32, "#9AA8B6", align="MiddleLeft")),
        ]),
        label("lblError", "", 22, (0, 40), 560, 36, color="#C62828"),
        button("btnSdkNext", "btn_blue", (0, -60), (320, 96), "Lanjut", 32),
        button("btnSdkHistory", "btn_grey", (0, -170), (260, 80), "Riwayat", 28),
        button("btnSdkCancel", "btn_red", (0, -270), (260, 80), "Batal", 28),
    ])
    confirm = node("Confirm", stretch(), [], [
        node("lblConfirm", rect((560, 160), (0, 180)), text("", 30, "#1B3A5C", True, wrap=True)),
        button("btnSdkConfirm", "btn_blue", (0, -20), (320, 96), "Konfirmasi", 32),
        button("btnSdkBack", "btn_grey", (0, -140), (260, 80), "Kembali", 28),
    ], False)
    result = node("Result", stretch(), [], [
        node("lblResult", rect((560, 200), (0, 150)), text("Memproses...", 32, "#1B3A5C", True, wrap=True)),
        button("btnSdkDone", "btn_blue", (0, -100), (300, 96), "Tutup", 32),
    ], False)
    history = node("History", stretch(), [], [
        label("hTitle", "Riwayat penarikan", 30, (0, 290), 560, 50, color="#1B3A5C", bold=True),
        node("lblHistory", rect((580, 460), (0, 30)), text("", 20, "#1B3A5C", align="UpperLeft", wrap=True)),
        button("btnSdkHistoryClose", "btn_grey", (0, -270), (260, 80), "Tutup", 28),
    ], False)
    panel = node("Panel", rect((640, 760), (0, -40)), [image("white", "#FFFFFF", True)],
                 [account, confirm, result, history])
    header = node("Header", rect((640, 120), (0, 400)), [image("white", "#1565C0")], [
        label("Brand", "Ovaro Coupon", 36, (0, 16), 500, 50, bold=True),
        label("Sub", "Tarik dana ke e-wallet", 22, (0, -28), 500, 34, color="#D6E6FA"),
    ])
    return node("CashoutSdk", rect((720, 1280), (0, 0)), [
        {"type": "Canvas", "sortingOrder": 900, "renderMode": "overlay"},
        {"type": "CashoutSdkScreen",
         "pageAccount": {"path": "./Panel/Account"}, "pageConfirm": {"path": "./Panel/Confirm"},
         "pageResult": {"path": "./Panel/Result"}, "pageHistory": {"path": "./Panel/History"},
         "lblProduct": {"path": "./Panel/Account/lblProduct"}, "lblError": {"path": "./Panel/Account/lblError"},
         "lblConfirm": {"path": "./Panel/Confirm/lblConfirm"}, "lblResult": {"path": "./Panel/Result/lblResult"},
         "lblHistory": {"path": "./Panel/History/lblHistory"}, "field": {"path": "./Panel/Account/Field"},
         "btnNext": {"path": "./Panel/Account/btnSdkNext"}, "btnCancel": {"path": "./Panel/Account/btnSdkCancel"},
         "btnHistory": {"path": "./Panel/Account/btnSdkHistory"},
         "btnConfirm": {"path": "./Panel/Confirm/btnSdkConfirm"}, "btnBack": {"path": "./Panel/Confirm/btnSdkBack"},
         "btnDone": {"path": "./Panel/Result/btnSdkDone"},
         "btnHistoryClose": {"path": "./Panel/History/btnSdkHistoryClose"}}], [
        node("Dim", stretch(), [image("dim", "#0B1A2BE6", True)]),
        panel, header,
    ])


if __name__ == "__main__":
    write("RedeemItem", redeem_item())
    write("RedeemLayer", redeem_layer())
    write("RNeedTokenLayer", need_token())
    write("RNeedADLayer", need_ad())
    write("RedeemTipsLayer", redeem_tips())
    write("AdJoeTipsLayer", adjoe_tips())
    write("AdJoeRewardLayer", adjoe_reward())
    write("CashoutSdk", cashout_sdk())
