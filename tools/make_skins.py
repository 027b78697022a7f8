#!/usr/bin/env python3
"""Draws the two skins the lobby ships with and writes them as OUTPUT/<folder>/Skin.ini plus
pictures (bmp and jpg). Everything is drawn here from code, so the skins are reproducible from
the repository alone.

    make_skins.py OUTPUT_FOLDER

Pictures of a skin:
  MainUI.jpg        title bar and main frame (same layout as DlgBkgUI)
  DlgBkgUI.jpg      dialog frames, edit border, main frame, browser frame, tree background,
                    skin preview, greyed tabs
  DlgBkgUILost.jpg  DlgBkgUI in the dimmed look of an inactive window
  ButtonUI.bmp      every button strip (four states stacked), tree row pieces, scroll-bar
                    and progress-bar pieces
  MenuBkg.jpg       side picture of the menus
Corner pixels meant as window holes are pure black; everything else in a corner piece keeps
at least one channel far above 50, so JPEG noise never turns it into a hole.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from skin_canvas import Canvas, mix  # noqa: E402

# ---------------------------------------------------------------- palettes

PALETTES = {
    "VoverezOdazor": {
        "name": "深邃蓝",
        "title_top": (34, 70, 132), "title_bottom": (18, 44, 94),
        "title_glow": (70, 150, 240), "accent": (0, 132, 230), "accent_dark": (0, 96, 186),
        "accent_light": (120, 190, 255), "gold": (255, 186, 60),
        "tab_text": (206, 224, 248), "panel": (238, 243, 250), "panel_line": (196, 210, 230),
        "border": (44, 86, 150), "body": (247, 249, 253), "band_top": (226, 236, 250),
        "band_bottom": (206, 222, 244), "row_root": ((220, 231, 247), (203, 218, 241)),
        "row_hover": (226, 238, 253), "row_selected": (188, 220, 252),
        "root_text": (24, 52, 104, 0), "root_selected_text": (0, 102, 204, 0),
        "run_text": (28, 128, 72, 0), "test_text": (204, 112, 0, 0), "menu": (248, 250, 254, 0),
        "button_secondary": (232, 237, 245),
    },
    "JadeGlow": {
        "name": "翡翠绿",
        "title_top": (22, 108, 94), "title_bottom": (12, 70, 64),
        "title_glow": (60, 210, 170), "accent": (0, 160, 120), "accent_dark": (0, 118, 90),
        "accent_light": (120, 230, 196), "gold": (255, 206, 84),
        "tab_text": (206, 244, 232), "panel": (238, 248, 244), "panel_line": (192, 222, 210),
        "border": (20, 110, 90), "body": (248, 252, 250), "band_top": (224, 244, 236),
        "band_bottom": (202, 232, 220), "row_root": ((218, 240, 231), (200, 228, 216)),
        "row_hover": (226, 246, 238), "row_selected": (184, 234, 214),
        "root_text": (14, 80, 64, 0), "root_selected_text": (0, 130, 96, 0),
        "run_text": (24, 120, 180, 0), "test_text": (210, 100, 30, 0), "menu": (247, 252, 250, 0),
        "button_secondary": (230, 240, 236),
    },
}

# ---------------------------------------------------------------- picture layout
# Frame atlas (MainUI, DlgBkgUI, DlgBkgUILost share it): 512 x 580.
ATLAS = (512, 580)
TITLE_H = 80
REGION = {
    # title bar
    "TitleBarLeftInPic": (0, 0, 300, TITLE_H),
    "TitleBarMidInPic": (300, 0, 308, TITLE_H),
    "TitleBarRightInPic": (308, 0, 468, TITLE_H),
    # dialog frame: a 88 x 50 dialog drawn at (0, 80)
    "MsgBoxTopLeftBkgInPic": (0, 80, 40, 114),
    "MsgBoxTopMidBkgInPic": (40, 80, 48, 114),
    "MsgBoxTopRightBkgInPic": (48, 80, 88, 114),
    "MsgBoxMidLeftBkgInPic": (0, 114, 8, 122),
    "MsgBoxMidMidBkgInPic": (8, 114, 16, 122),
    "MsgBoxMidRightBkgInPic": (80, 114, 88, 122),
    "MsgBoxBottomLeftBkgInPic": (0, 122, 8, 130),
    "MsgBoxBottomMidBkgInPic": (8, 122, 16, 130),
    "MsgBoxBottomRightBkgInPic": (80, 122, 88, 130),
    # edit border: a 12 x 12 box at (96, 80)
    "EditBorderTopLeftBkg": (96, 80, 100, 84),
    "EditBorderTopMidBkg": (100, 80, 104, 84),
    "EditBorderTopRightBkg": (104, 80, 108, 84),
    "EditBorderMidLeftBkg": (96, 84, 100, 88),
    "EditBorderMidRightBkg": (104, 84, 108, 88),
    "EditBorderBottomLeftBkg": (96, 88, 100, 92),
    "EditBorderBottomMidBkg": (100, 88, 104, 92),
    "EditBorderBottomRightBkg": (104, 88, 108, 92),
    # main frame
    "ClientRightEdgeInPic": (120, 80, 124, 120),
    "ClientBottomLeftInPic": (130, 80, 142, 86),
    "ClientBottomMidInPic": (142, 80, 150, 86),
    "ClientBottomRightInPic": (150, 80, 162, 86),
    # browser frame
    "BrowseEdgeMidLeftInPic": (170, 80, 174, 88),
    "BrowseEdgeMidMidInPic": (174, 80, 182, 88),
    "BrowseEdgeMidRightInPic": (182, 80, 186, 88),
    "BrowseEdgeDownLeftInPic": (170, 88, 174, 92),
    "BrowseEdgeDownMidInPic": (174, 88, 182, 92),
    "BrowseEdgeDownRightInPic": (182, 88, 186, 92),
    # tree background
    "TreeTopPart": (200, 80, 208, 88),
    "TreeBottomPart": (0, 140, 260, 200),
    # skin preview (four states of 112 x 72)
    "SkinPreviewInPic": (270, 140, 382, 428),
    # greyed tabs (strips of four 110 x 36 images)
    "VTGameBtnGrayInPic": (0, 430, 110, 574),
    "KFBtnGrayInPic": (110, 430, 220, 574),
    "VTBtnGrayInPic": (220, 430, 330, 574),
    "AccountBtnGrayInPic": (330, 430, 440, 574),

    # ButtonUI: 560 x 460
    "CloseBtnInPic": (0, 0, 28, 88),
    "MaxBtnInPic": (28, 0, 56, 88),
    "NormalBtnInPic": (56, 0, 84, 88),
    "MinBtnInPic": (84, 0, 112, 88),
    "SkinBtnInPic": (112, 0, 140, 88),
    "VTGameBtnInPic": (0, 88, 110, 232),
    "KFBtnInPic": (110, 88, 220, 232),
    "VTBtnInPic": (220, 88, 330, 232),
    "AccountBtnInPic": (330, 88, 440, 232),
    "MsgBoxOKInPic": (0, 232, 72, 336),
    "MsgBoxCancelInPic": (72, 232, 144, 336),
    "MsgBoxYesBtnInPic": (144, 232, 216, 336),
    "MsgBoxNoBtnInPic": (216, 232, 288, 336),
    "CloseTxtBtnInPic": (288, 232, 360, 336),
    "ImportGameBtnInPic": (360, 232, 432, 336),
    "TreeRootBkg": (0, 336, 260, 368),
    "TreeItemHoverBkg": (0, 368, 260, 400),
    "TreeItemSelectedBkg": (260, 336, 520, 368),
    "TreeQuickStartBkg": (260, 368, 312, 456),
    "TreeQuickDownloadBkg": (312, 368, 364, 456),
    "VSBArrawUp": (380, 368, 395, 383),
    "VSBArrawDown": (395, 368, 410, 383),
    "VSBShaftTop": (410, 368, 425, 372),
    "VSBShaftCenter": (410, 372, 425, 380),
    "VSBShaftBottom": (410, 380, 425, 384),
    "VSBThumbTop": (425, 368, 440, 372),
    "VSBThumbCenter": (425, 372, 440, 380),
    "VSBThumbBottom": (425, 380, 440, 384),
    "HSBArrawLeft": (380, 390, 395, 405),
    "HSBArrawRight": (395, 390, 410, 405),
    "HSBShaftLeft": (410, 390, 414, 405),
    "HSBShaftCenter": (414, 390, 422, 405),
    "HSBShaftRight": (422, 390, 426, 405),
    "HSBThumbLeft": (430, 390, 434, 405),
    "HSBThumbCenter": (434, 390, 442, 405),
    "HSBThumbRight": (442, 390, 446, 405),
    "ProgressBackgroundLeft": (380, 410, 386, 424),
    "ProgressBackgroundMid": (386, 410, 394, 424),
    "ProgressBackgroundRight": (394, 410, 400, 424),
    "ProgressForegroundLeft": (400, 410, 406, 424),
    "ProgressForegroundMid": (406, 410, 414, 424),
    "ProgressForegroundRightInMid": (414, 410, 420, 424),
    "ProgressForegroundRight": (420, 410, 426, 424),

    # MenuBkg: 24 x 240
    "BlandMenuBkgInGather": (0, 0, 24, 240),
}
BUTTONS = (560, 460)

TABS = [("VTGameBtn", "游戏大厅"), ("KFBtn", "客服在线"), ("VTBtn", "Halvex网"),
        ("AccountBtn", "账号设置")]


def title_colour(p, y):
    return mix(p["title_top"], p["title_bottom"], y / (TITLE_H - 1))


# ---------------------------------------------------------------- frame atlas

def draw_title_bar(c, p):
    c.vgradient(0, 0, 468, TITLE_H, p["title_top"], p["title_bottom"])
    # a soft glow behind the logo and a thin light line along the top edge
    for y in range(0, TITLE_H):
        for x in range(0, 300):
            d = ((x - 60) / 160.0) ** 2 + ((y - 30) / 60.0) ** 2
            if d < 1:
                c.blend(x, y, p["title_glow"], 0.22 * (1 - d))
    c.fill(0, 0, 468, 1, mix(p["title_top"], (255, 255, 255), 0.35))
    # accent line at the foot of the bar, under the tabs
    c.fill(0, TITLE_H - 2, 468, TITLE_H, p["accent"])
    # logo: a round emblem with a stylised play mark, then the name
    c.disc(30, 26, 15, p["accent_dark"])
    c.disc(30, 26, 13, p["accent"])
    c.disc(30, 22, 9, p["accent_light"], 0.35)
    c.line(25, 18, 25, 34, (255, 255, 255), 3)
    c.line(25, 18, 38, 26, (255, 255, 255), 3)
    c.line(25, 34, 38, 26, (255, 255, 255), 3)
    c.text(54, 9, "Halvex游戏大厅", 19, (255, 255, 255), bold=True)
    c.text(56, 33, "精彩游戏 一站畅玩", 10, p["tab_text"], alpha=0.85)
    # rounded top corners of the main window
    c.cut_corner(0, 0, 8, "tl")
    c.cut_corner(467, 0, 8, "tr")
    # the right piece's outer edge line
    c.fill(467, 8, 468, TITLE_H - 2, mix(p["title_bottom"], (255, 255, 255), 0.15))


def draw_dialog_frame(c, p):
    x0, y0, w, h = 0, 80, 88, 50
    c.fill(x0, y0, x0 + w, y0 + h, p["body"])
    c.vgradient(x0, y0, x0 + w, y0 + 32, p["band_top"], p["band_bottom"])
    c.fill(x0, y0 + 32, x0 + w, y0 + 34, p["accent"])
    # border
    c.fill(x0, y0, x0 + 1, y0 + h, p["border"])
    c.fill(x0 + w - 1, y0, x0 + w, y0 + h, p["border"])
    c.fill(x0, y0, x0 + w, y0 + 1, p["border"])
    c.fill(x0, y0 + h - 1, x0 + w, y0 + h, p["border"])
    c.fill(x0 + 1, y0 + 1, x0 + w - 1, y0 + 2, (255, 255, 255))
    # rounded top corners (holes) with the border following the arc
    r = 6
    for corner, cx in (("tl", x0), ("tr", x0 + w - 1)):
        c.cut_corner(cx, y0, r, corner)
    for j in range(r):
        for i in range(r):
            d = math.hypot(r - i - 0.5, r - j - 0.5)
            a = max(0.0, 1.0 - abs(d - (r - 0.5)))
            if a > 0 and d <= r:
                c.blend(x0 + i, y0 + j, p["border"], a)
                c.blend(x0 + w - 1 - i, y0 + j, p["border"], a)


def draw_edit_border(c, p):
    c.fill(96, 80, 108, 92, p["body"])
    c.rounded(96, 80, 108, 92, 3, (255, 255, 255))
    c.outline(96, 80, 108, 92, 3, mix(p["border"], (255, 255, 255), 0.35))


def draw_main_frame(c, p):
    edge = mix(p["border"], (0, 0, 0), 0.1)
    # right edge: panel, then the outer line
    c.fill(120, 80, 124, 120, p["panel"])
    c.fill(123, 80, 124, 120, edge)
    # bottom edge with rounded bottom corners
    c.fill(130, 80, 162, 86, p["panel"])
    c.fill(130, 85, 162, 86, edge)
    c.fill(130, 80, 131, 86, edge)
    c.fill(161, 80, 162, 86, edge)
    c.cut_corner(130, 85, 5, "bl")
    c.cut_corner(161, 85, 5, "br")
    for j in range(5):
        for i in range(5):
            d = math.hypot(5 - i - 0.5, 5 - j - 0.5)
            a = max(0.0, 1.0 - abs(d - 4.5))
            if a > 0 and d <= 5:
                c.blend(130 + i, 85 - j, edge, a)
                c.blend(161 - i, 85 - j, edge, a)
    # browser frame: thin lines around a white page
    line = p["panel_line"]
    c.fill(170, 80, 186, 92, p["panel"])
    c.fill(174, 80, 182, 88, (255, 255, 255))
    c.fill(173, 80, 174, 89, line)
    c.fill(182, 80, 183, 89, line)
    c.fill(173, 88, 183, 89, line)
    # tree background: plain panel above, a quiet decoration at the foot
    c.fill(200, 80, 208, 88, p["panel"])
    c.fill(0, 140, 260, 200, p["panel"])
    for y in range(140, 200):
        for x in range(0, 260):
            t = (y - 140) / 59.0
            if (x + y) % 14 < 2:
                c.blend(x, y, p["panel_line"], 0.35 * t)
    c.vgradient(0, 140, 260, 141, p["panel"], p["panel"])
    c.text_centered(0, 172, 260, 198, "Halvex", 22, p["panel_line"], bold=True, alpha=0.9)


def draw_preview_state(c, p, x, y, state):
    w, h = 112, 72
    frame = {0: p["panel_line"], 1: p["accent_light"], 2: p["accent"], 3: (180, 180, 180)}[state]
    c.fill(x, y, x + w, y + h, p["body"])
    # a miniature lobby: title bar, tabs, list and page
    c.vgradient(x + 4, y + 4, x + w - 4, y + 20, p["title_top"], p["title_bottom"])
    c.fill(x + 4, y + 19, x + w - 4, y + 20, p["accent"])
    c.disc(x + 10, y + 11, 3.5, p["accent"])
    for i in range(3):
        c.fill(x + 40 + i * 18, y + 14, x + 54 + i * 18, y + 19,
               p["panel"] if i == 0 else mix(p["title_bottom"], (255, 255, 255), 0.2))
    c.fill(x + 4, y + 20, x + 36, y + h - 4, p["panel"])
    for i in range(5):
        colour = p["row_selected"] if i == 1 else p["row_root"][0]
        c.fill(x + 6, y + 23 + i * 8, x + 34, y + 29 + i * 8, colour)
    c.fill(x + 37, y + 21, x + w - 4, y + h - 4, (255, 255, 255))
    c.vgradient(x + 40, y + 24, x + w - 7, y + 44, p["accent_light"], p["accent"])
    c.fill(x + 40, y + 48, x + 90, y + 51, p["panel_line"])
    c.fill(x + 40, y + 55, x + 80, y + 58, p["panel_line"])
    # the state's frame
    c.outline(x, y, x + w, y + h, 4, frame)
    c.outline(x + 1, y + 1, x + w - 1, y + h - 1, 3, frame, alpha=0.8 if state in (1, 2) else 0.0)
    if state == 2:  # chosen: a check badge
        c.disc(x + w - 13, y + h - 13, 8, p["accent"])
        c.line(x + w - 17, y + h - 13, x + w - 14, y + h - 10, (255, 255, 255), 2)
        c.line(x + w - 14, y + h - 10, x + w - 9, y + h - 17, (255, 255, 255), 2)


def draw_preview(c, p):
    x0, y0 = 270, 140
    for state in range(4):
        draw_preview_state(c, p, x0, y0 + state * 72, state)
    # disabled: grey out the fourth image
    for y in range(y0 + 216, y0 + 288):
        for x in range(x0, x0 + 112):
            r, g, b = c.get(x, y)
            v = (r * 30 + g * 59 + b * 11) // 100
            c.set(x, y, mix((v, v, v), (240, 240, 240), 0.4))


def draw_tab(c, p, x, y, caption, state, inactive=False):
    """One 110 x 36 tab image over the title bar's rows 44..80."""
    w, h = 110, 36
    for j in range(h):
        c.fill(x, y + j, x + w, y + j + 1, title_colour(p, 44 + j))
    c.fill(x, y + h - 2, x + w, y + h, p["accent"])
    text = p["tab_text"]
    if state == 1:  # hover: a light glass
        c.rounded(x + 3, y + 4, x + w - 3, y + h - 2, 6, (255, 255, 255), (1, 1, 0, 0), 0.16)
        text = (255, 255, 255)
    elif state == 2:  # current: joins the panel below
        c.rounded_gradient(x + 2, y + 3, x + w - 2, y + h, 6, (255, 255, 255), p["panel"],
                           (1, 1, 0, 0))
        c.fill(x + 8, y + 3, x + w - 8, y + 5, p["gold"])
        text = mix(p["title_bottom"], (0, 0, 0), 0.1)
    elif state == 3:
        text = mix(p["tab_text"], title_colour(p, 60), 0.55)
    if inactive:
        text = mix(text, title_colour(p, 60), 0.35)
    c.text_centered(x, y + 4, x + w, y + h - 1, caption, 14, text, bold=True)


def draw_grey_tabs(c, p):
    for i, (_, caption) in enumerate(TABS):
        for state in range(4):
            draw_tab(c, p, 110 * i, 430 + 36 * state, caption, state, inactive=True)


def frame_atlas(p):
    c = Canvas(*ATLAS, colour=p["panel"])
    draw_title_bar(c, p)
    draw_dialog_frame(c, p)
    draw_edit_border(c, p)
    draw_main_frame(c, p)
    draw_preview(c, p)
    draw_grey_tabs(c, p)
    return c


def inactive_look(atlas):
    """The dimmed look of an inactive window; pure black mask pixels stay black."""
    c = Canvas(atlas.w, atlas.h)
    c.px[:] = atlas.px

    def dim(r, g, b):
        if r == 0 and g == 0 and b == 0:
            return (0, 0, 0)
        v = (r * 30 + g * 59 + b * 11) // 100
        out = mix((r, g, b), (v, v, v), 0.7)
        out = mix(out, (150, 160, 175), 0.25)
        # stay clear of the mask threshold
        return (max(out[0], 70), max(out[1], 70), max(out[2], 80))
    c.map_colours(dim)
    return c


# ---------------------------------------------------------------- buttons

def title_button(c, p, x, glyph):
    for state in range(4):
        y = state * 22
        base = title_colour(p, 8)
        for j in range(22):
            c.fill(x, y + j, x + 28, y + j + 1, title_colour(p, 6 + j))
        fill = None
        if state == 1:
            fill = (232, 72, 72) if glyph == "close" else mix(base, (255, 255, 255), 0.25)
        elif state == 2:
            fill = (190, 40, 40) if glyph == "close" else mix(base, (0, 0, 0), 0.3)
        if fill:
            c.rounded(x + 1, y + 1, x + 27, y + 21, 4, fill)
        ink = (255, 255, 255) if state < 3 else mix(base, (255, 255, 255), 0.35)
        cx, cy = x + 14, y + 11
        if glyph == "close":
            c.line(cx - 4.5, cy - 4.5, cx + 4.5, cy + 4.5, ink, 1.6)
            c.line(cx - 4.5, cy + 4.5, cx + 4.5, cy - 4.5, ink, 1.6)
        elif glyph == "max":
            c.outline(cx - 5, cy - 5, cx + 6, cy + 5, 1, ink)
            c.fill(cx - 5, cy - 5, cx + 6, cy - 3, ink)
        elif glyph == "normal":
            c.outline(cx - 3, cy - 6, cx + 6, cy + 2, 1, ink)
            c.fill(cx - 3, cy - 6, cx + 6, cy - 5, ink)
            c.fill(cx - 6, cy - 2, cx + 3, cy + 6, fill or title_colour(p, 6 + 11 + state * 0))
            c.outline(cx - 6, cy - 2, cx + 3, cy + 6, 1, ink)
            c.fill(cx - 6, cy - 2, cx + 3, cy - 1, ink)
        elif glyph == "min":
            c.fill(cx - 5, cy + 2, cx + 6, cy + 4, ink)
        elif glyph == "skin":  # a small T-shirt
            c.line(cx - 6, cy - 2, cx - 2, cy - 6, ink, 1.5)
            c.line(cx + 6, cy - 2, cx + 2, cy - 6, ink, 1.5)
            c.rounded(cx - 4, cy - 5, cx + 5, cy + 6, 1, ink)
            c.disc(cx + 0.5, cy - 5, 2, fill or title_colour(p, 12))


def text_button(c, p, x, y, caption, primary):
    """Strip of four 72 x 26 images for a dialog button on the dialog body colour."""
    for state in range(4):
        top = y + state * 26
        c.fill(x, top, x + 72, top + 26, p["body"])
        if primary:
            colours = [(p["accent"], p["accent_dark"]),
                       (mix(p["accent"], (255, 255, 255), 0.2), p["accent"]),
                       (p["accent_dark"], mix(p["accent_dark"], (0, 0, 0), 0.15)),
                       ((200, 204, 210), (188, 192, 198))][state]
            ink = (255, 255, 255) if state < 3 else (245, 245, 245)
            edge = None
        else:
            colours = [((255, 255, 255), p["button_secondary"]),
                       ((255, 255, 255), mix(p["button_secondary"], p["accent_light"], 0.35)),
                       (p["button_secondary"], mix(p["button_secondary"], (0, 0, 0), 0.08)),
                       ((236, 236, 236), (228, 228, 228))][state]
            ink = (40, 52, 70) if state < 3 else (165, 165, 165)
            edge = mix(p["border"], (255, 255, 255), 0.45) if state < 3 else (200, 200, 200)
        c.rounded_gradient(x + 1, top + 1, x + 71, top + 25, 5, colours[0], colours[1])
        if edge:
            c.outline(x + 1, top + 1, x + 71, top + 25, 5, edge)
        c.text_centered(x, top + 1 + (1 if state == 2 else 0), x + 72, top + 25 + (1 if state == 2 else 0),
                        caption, 13, ink, bold=True)


def tree_pieces(c, p):
    # root row
    c.vgradient(0, 336, 260, 368, *p["row_root"])
    c.fill(0, 367, 260, 368, p["panel_line"])
    c.fill(0, 336, 260, 337, (255, 255, 255))
    # hover row
    c.fill(0, 368, 260, 400, p["row_hover"])
    c.fill(0, 368, 260, 369, mix(p["row_hover"], p["accent_light"], 0.5))
    c.fill(0, 399, 260, 400, mix(p["row_hover"], p["accent_light"], 0.5))
    # selected row: a tint with an accent bar on the left
    c.hgradient(260, 336, 520, 368, p["row_selected"], mix(p["row_selected"], p["panel"], 0.6))
    c.fill(260, 336, 264, 368, p["accent"])
    # quick buttons: four states of 52 x 22 on the hover colour
    for x, caption in ((260, "启动"), (312, "下载")):
        primary = caption == "启动"
        for state in range(4):
            top = 368 + state * 22
            c.fill(x, top, x + 52, top + 22, p["row_hover"])
            base = p["accent"] if primary else p["gold"]
            fill = [base, mix(base, (255, 255, 255), 0.2), mix(base, (0, 0, 0), 0.2),
                    (196, 200, 206)][state]
            c.rounded(x + 2, top + 2, x + 50, top + 20, 9, fill)
            ink = (255, 255, 255) if primary or state == 3 else (70, 40, 0)
            c.text_centered(x, top + 1, x + 52, top + 21, caption, 12, ink)


def scroll_pieces(c, p):
    track = mix(p["panel"], p["panel_line"], 0.5)
    thumb = mix(p["accent"], (255, 255, 255), 0.35)
    arrow = mix(p["border"], (255, 255, 255), 0.2)
    # vertical
    for x0, up in ((380, True), (395, False)):
        c.fill(x0, 368, x0 + 15, 383, track)
        c.rounded(x0 + 1, 369, x0 + 14, 382, 3, mix(track, (255, 255, 255), 0.5))
        cx = x0 + 7.5
        if up:
            c.line(cx - 3.5, 377, cx, 373, arrow, 1.6)
            c.line(cx, 373, cx + 3.5, 377, arrow, 1.6)
        else:
            c.line(cx - 3.5, 373.5, cx, 377.5, arrow, 1.6)
            c.line(cx, 377.5, cx + 3.5, 373.5, arrow, 1.6)
    c.fill(410, 368, 425, 384, track)
    c.fill(425, 368, 440, 384, track)
    c.rounded(428, 368, 437, 384, 4, thumb, (1, 1, 0, 0))
    c.fill(428, 372, 437, 380, thumb)
    c.rounded(428, 368, 437, 384, 4, thumb, (0, 0, 1, 1))
    # horizontal
    for x0, left in ((380, True), (395, False)):
        c.fill(x0, 390, x0 + 15, 405, track)
        c.rounded(x0 + 1, 391, x0 + 14, 404, 3, mix(track, (255, 255, 255), 0.5))
        cy = 397.5
        if left:
            c.line(x0 + 9, cy - 3.5, x0 + 5, cy, arrow, 1.6)
            c.line(x0 + 5, cy, x0 + 9, cy + 3.5, arrow, 1.6)
        else:
            c.line(x0 + 6, cy - 3.5, x0 + 10, cy, arrow, 1.6)
            c.line(x0 + 10, cy, x0 + 6, cy + 3.5, arrow, 1.6)
    c.fill(410, 390, 426, 405, track)
    c.fill(430, 390, 446, 405, track)
    c.fill(430, 393, 446, 402, thumb)
    c.rounded(430, 393, 438, 402, 4, track, (1, 0, 1, 0))
    c.rounded(430, 393, 438, 402, 4, thumb, (1, 0, 1, 0))
    c.fill(430, 393, 431, 394, track)
    c.fill(430, 401, 431, 402, track)
    c.fill(445, 393, 446, 394, track)
    c.fill(445, 401, 446, 402, track)


def progress_pieces(c, p):
    back = (226, 232, 240)
    c.fill(380, 410, 426, 424, p["body"])
    c.rounded(380, 410, 400, 424, 6, back)
    c.outline(380, 410, 400, 424, 6, p["panel_line"])
    c.fill(386, 410, 394, 424, back)
    c.fill(386, 410, 394, 411, p["panel_line"])
    c.fill(386, 423, 394, 424, p["panel_line"])
    top, bottom = mix(p["accent"], (255, 255, 255), 0.3), p["accent_dark"]
    c.vgradient(400, 410, 426, 424, top, bottom)
    for x in range(400, 426):  # a highlight stripe
        c.blend(x, 412, (255, 255, 255), 0.35)
    # rounded left cap; the in-progress cap stays flat, the complete cap is rounded
    mask = Canvas(6, 14, back)
    mask.rounded(0, 0, 12, 14, 6, (0, 0, 0), (1, 0, 1, 0))
    for y in range(14):
        for x in range(6):
            if mask.get(x, y) == back:
                c.set(400 + x, 410 + y, back)
    mask = Canvas(6, 14, back)
    mask.rounded(-6, 0, 6, 14, 6, (0, 0, 0), (0, 1, 0, 1))
    for y in range(14):
        for x in range(6):
            if mask.get(x, y) == back:
                c.set(420 + x, 410 + y, back)
    c.fill(419, 411, 420, 423, mix(top, (255, 255, 255), 0.5))


def button_atlas(p):
    c = Canvas(*BUTTONS, colour=p["body"])
    for x, glyph in ((0, "close"), (28, "max"), (56, "normal"), (84, "min"), (112, "skin")):
        title_button(c, p, x, glyph)
    for i, (_, caption) in enumerate(TABS):
        for state in range(4):
            draw_tab(c, p, 110 * i, 88 + 36 * state, caption, state)
    buttons = [("确定", True), ("取消", False), ("是", True), ("否", False), ("确定", False),
               ("导入", True)]
    for i, (caption, primary) in enumerate(buttons):
        text_button(c, p, 72 * i, 232, caption, primary)
    tree_pieces(c, p)
    scroll_pieces(c, p)
    progress_pieces(c, p)
    return c


def menu_side(p):
    c = Canvas(24, 240)
    c.vgradient(0, 0, 24, 240, p["accent"], p["title_bottom"])
    for y in range(240):
        for x in range(24):
            if (x * 3 + y) % 16 < 2:
                c.blend(x, y, (255, 255, 255), 0.12)
    c.fill(23, 0, 24, 240, mix(p["accent"], (255, 255, 255), 0.4))
    return c


# ---------------------------------------------------------------- Skin.ini

def w(name, which):
    return f"{name}.{which}"


def dialog_entries(prefix, width, height, suffix="InWnd", size_key=None):
    """The dialog's size record and its nine frame pieces as layout expressions."""
    size_key = size_key or prefix + "Wnd"
    W, H = w(size_key, "width"), w(size_key, "height")
    tl, tr = "MsgBoxTopLeftBkgInPic", "MsgBoxTopRightBkgInPic"
    bl, br = "MsgBoxBottomLeftBkgInPic", "MsgBoxBottomRightBkgInPic"
    top = w(tl, "height")
    bottom = f"{H} - {w(bl, 'height')}"
    mid_right = "MIdRight" if prefix == "SkinChangeDlg" else "MidRight"
    entries = [
        (size_key, f"0, 0, {width}, {height}"),
        (f"{prefix}TopLeft{suffix}", f"0, 0, {w(tl, 'width')}, {top}"),
        (f"{prefix}TopMid{suffix}", f"{w(tl, 'width')}, 0, {W} - {w(tr, 'width')}, {top}"),
        (f"{prefix}TopRight{suffix}", f"{W} - {w(tr, 'width')}, 0, {W}, {top}"),
        (f"{prefix}MidLeft{suffix}", f"0, {top}, MsgBoxMidLeftBkgInPic.width, {bottom}"),
        (f"{prefix}MidMid{suffix}",
         f"MsgBoxMidLeftBkgInPic.width, {top}, {W} - MsgBoxMidRightBkgInPic.width, {bottom}"),
        (f"{prefix}{mid_right}{suffix}", f"{W} - MsgBoxMidRightBkgInPic.width, {top}, {W}, {bottom}"),
        (f"{prefix}BottomLeft{suffix}", f"0, {bottom}, {w(bl, 'width')}, {H}"),
        (f"{prefix}BottomMid{suffix}", f"{w(bl, 'width')}, {bottom}, {W} - {w(br, 'width')}, {H}"),
        (f"{prefix}BottomRight{suffix}", f"{W} - {w(br, 'width')}, {bottom}, {W}, {H}"),
    ]
    return entries


def close_button(key, size_key):
    W = w(size_key, "width")
    return (key, f"{W} - 34, 6, {W} - 6, 28")


def calculate_entries():
    e = []
    T = "TitleBarLeftInPic.height"
    Wd, Hd = "client.width", "client.height"
    # main window: title bar and its buttons
    e += [
        ("TitleBarInWnd", f"0, 0, {Wd}, {T}"),
        ("TitleBarLeftInWnd", "0, 0, TitleBarLeftInPic.width, TitleBarLeftInPic.height"),
        ("TitleBarRightInWnd", f"{Wd} - TitleBarRightInPic.width, 0, {Wd}, TitleBarRightInPic.height"),
        ("TitleBarMidInWnd", f"TitleBarLeftInWnd.right, 0, TitleBarRightInWnd.left, {T}"),
        ("CloseBtnInTitle", f"{Wd} - 38, 6, {Wd} - 10, 28"),
        ("MaxBtnInTitle", f"CloseBtnInTitle.left - 30, 6, CloseBtnInTitle.left - 2, 28"),
        ("MinBtnInTitle", f"MaxBtnInTitle.left - 30, 6, MaxBtnInTitle.left - 2, 28"),
        ("SkinBtnInTitle", f"MinBtnInTitle.left - 30, 6, MinBtnInTitle.left - 2, 28"),
    ]
    x = 300
    for key, _ in TABS:
        e.append((f"{key}InWnd", f"{x}, {T} - 36, {x} + 110, {T}"))
        x += 114
    # main window body: list on the left, page on the right, thin frame around
    e += [
        ("ClientLeftBarInWnd", f"0, {T}, 4, {Hd} - 6"),
        ("GameListBarInWnd", f"4, {T}, 252, {Hd} - 6"),
        ("BrowseEdgeMidLeftInWnd", f"GameListBarInWnd.right, {T}, GameListBarInWnd.right + 4, {Hd} - 10"),
        ("BrowserInWnd", f"BrowseEdgeMidLeftInWnd.right, {T}, {Wd} - 8, {Hd} - 10"),
        ("BrowseEdgeMidMidInWnd", "BrowserInWnd.left, BrowserInWnd.top, BrowserInWnd.right, BrowserInWnd.bottom"),
        ("BrowseEdgeMidRightInWnd", f"{Wd} - 8, {T}, {Wd} - 4, {Hd} - 10"),
        ("BrowseEdgeDownLeftInWnd", f"BrowseEdgeMidLeftInWnd.left, {Hd} - 10, BrowserInWnd.left, {Hd} - 6"),
        ("BrowseEdgeDownMidInWnd", f"BrowserInWnd.left, {Hd} - 10, BrowserInWnd.right, {Hd} - 6"),
        ("BrowseEdgeDownRightInWnd", f"BrowserInWnd.right, {Hd} - 10, {Wd} - 4, {Hd} - 6"),
        ("ClientRightEdgeInWnd", f"{Wd} - 4, {T}, {Wd}, {Hd} - 6"),
        ("ClientBottomLeftInWnd", f"0, {Hd} - ClientBottomLeftInPic.height, ClientBottomLeftInPic.width, {Hd}"),
        ("ClientBottomRightInWnd",
         f"{Wd} - ClientBottomRightInPic.width, {Hd} - ClientBottomRightInPic.height, {Wd}, {Hd}"),
        ("ClientBottomMidInWnd",
         f"ClientBottomLeftInWnd.right, {Hd} - ClientBottomMidInPic.height, ClientBottomRightInWnd.left, {Hd}"),
        # the tree inside the game list window (its own client coordinates)
        ("TreeInGameList", "0, 4, GameListBarInWnd.width, GameListBarInWnd.height"),
    ]
    # notice dialogs
    e += dialog_entries("ChangeName", 330, 170)
    e += [
        close_button("ChangeNameCloseBtn", "ChangeNameWnd"),
        ("ChangeNameText", "24, 48, 306, 66"),
        ("ChangeNameEditCtrl", "26, 78, 304, 100"),
        ("ChangeNameEditTopLeftEdge", "22, 74, 26, 78"),
        ("ChangeNameEditTopMidEdge", "26, 74, 304, 78"),
        ("ChangeNameEditTopRightEdge", "304, 74, 308, 78"),
        ("ChangeNameEditMidLeftEdge", "22, 78, 26, 100"),
        ("ChangeNameEditMidRightEdge", "304, 78, 308, 100"),
        ("ChangeNameEditBottomLeftEdge", "22, 100, 26, 104"),
        ("ChangeNameEditBottomMidEdge", "26, 100, 304, 104"),
        ("ChangeNameEditBottomRightEdge", "304, 100, 308, 104"),
        ("ChangeNameOKBtn", "150, 124, 222, 150"),
        ("ChangeNameCancelBtn", "232, 124, 304, 150"),
    ]
    e += dialog_entries("SameName", 330, 150)
    e += [close_button("SameNameCloseBtn", "SameNameWnd"), ("SameNameOKBtn", "232, 108, 304, 134")]
    e += dialog_entries("ConfDownLoadFail", 330, 150)
    e += [close_button("ConfDownLoadFailCloseBtn", "ConfDownLoadFailWnd"),
          ("ConfDownLoadFailOKBtn", "232, 108, 304, 134")]
    e += dialog_entries("NoGameNotice", 330, 160)
    e += [("NoGameNoticeBtn", "NoGameNoticeWnd.width - 34, 6, NoGameNoticeWnd.width - 6, 28"),
          ("NoGameNoticeOKBtn", "150, 118, 222, 144"),
          ("NoGameNoticeCancelBtn", "232, 118, 304, 144")]
    e += dialog_entries("AboutBox", 330, 160)
    e += [close_button("AboutBoxCloseBtn", "AboutBoxWnd"), ("AboutBoxOKBtn", "232, 118, 304, 144")]
    e += dialog_entries("SkinChangeDlg", 330, 180, size_key="SkinChangeDlg")
    e += [("SkinChangeDlgCloseBtn", "SkinChangeDlg.width - 34, 6, SkinChangeDlg.width - 6, 28"),
          ("SkinChangeDlgDefSkinBtn", "44, 46, 156, 118"),
          ("SkinChangeDlgExtraSkinBtn", "174, 46, 286, 118"),
          ("SkinChangeDlgTxtCloseBtn", "129, 138, 201, 164")]
    e += dialog_entries("MsgBox", 360, 150, suffix="BkgInWnd", size_key="MsgBoxInWnd")
    e += [("MsgCloseBtnInTitle", "MsgBoxInWnd.width - 34, 6, MsgBoxInWnd.width - 6, 28"),
          ("MsgCancelBtnInWnd", "MsgBoxInWnd.width - 96, 108, MsgBoxInWnd.width - 24, 134")]
    e += dialog_entries("UpdateFail", 330, 150)
    e += [close_button("UpdateFailCloseBtn", "UpdateFailWnd"),
          ("UpdateFailOKBtn", "150, 108, 222, 134"),
          ("UpdateFailCancelBtn", "232, 108, 304, 134")]
    return e


def skin_ini(folder, p):
    lines = ["; Drawn by tools/make_skins.py; edit the script, not this file.",
             "[NormalDefine]", f"SkinName={p['name']}", "",
             "[ParamName]", f"SkinFolder={folder}", "Designer=Halvex", "",
             "[Pic]", "MainUI=MainUI.jpg", "DlgBkgUI=DlgBkgUI.jpg", "DlgBkgUILost=DlgBkgUILost.jpg",
             "ButtonUI=ButtonUI.bmp", "MenuBkg=MenuBkg.jpg", "", "[Region]"]
    for key, (l, t, r, b) in REGION.items():
        lines.append(f"{key}={l},{t},{r},{b}")
    for key, palette_key in (("GameListROOTColor", "root_text"),
                             ("GameListROOTSELECTEDColor", "root_selected_text"),
                             ("GameListRunItemColor", "run_text"),
                             ("GameListTestItemColor", "test_text"),
                             ("MenuXPBkgColor", "menu")):
        lines.append(f"{key}={','.join(str(v) for v in p[palette_key])}")
    lines += ["", "[Calculate]"]
    for key, expression in calculate_entries():
        lines.append(f"{key}={expression}")
    return ("\r\n".join(lines) + "\r\n").encode("gbk")


def write_skin(output, folder, p):
    target = os.path.join(output, folder)
    os.makedirs(target, exist_ok=True)
    atlas = frame_atlas(p)
    atlas.save_jpg(os.path.join(target, "DlgBkgUI.jpg"))
    atlas.save_jpg(os.path.join(target, "MainUI.jpg"))
    inactive_look(atlas).save_jpg(os.path.join(target, "DlgBkgUILost.jpg"))
    button_atlas(p).save_bmp(os.path.join(target, "ButtonUI.bmp"))
    menu_side(p).save_jpg(os.path.join(target, "MenuBkg.jpg"))
    with open(os.path.join(target, "Skin.ini"), "wb") as f:
        f.write(skin_ini(folder, p))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_skins.py OUTPUT_FOLDER")
    output = sys.argv[1]
    for folder, palette in PALETTES.items():
        write_skin(output, folder, palette)


if __name__ == "__main__":
    main()
