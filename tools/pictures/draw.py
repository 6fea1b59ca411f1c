#!/usr/bin/env python3
"""Draws the program's flat icon pictures into resources/images.

    python3 tools/pictures/draw.py            # writes every picture
    python3 tools/pictures/draw.py lock ok    # writes only the pictures named
    python3 tools/pictures/draw.py --sheet /tmp/sheet.png   # also an enlarged contact sheet

Each picture is one function registered with its file name and pixel size (points x 2). Shapes
are in design units: the picture's width is 100 units unless the entry says otherwise."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from canvas import Canvas  # noqa: E402
import emoticons  # noqa: E402
import illustrations  # noqa: E402
from pngio import read_png, write_png  # noqa: E402
from registry import registrar  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "images"))

RED = (255, 80, 80)
GREY = (153, 153, 153)
LIGHT = (200, 200, 200)
DARK = (80, 80, 80)
INK = (51, 51, 51)
WHITE = (255, 255, 255)
BLUE = (58, 144, 226)
GREEN = (76, 187, 23)
ORANGE = (255, 153, 0)

PICTURES = []
picture = registrar(PICTURES)


# ---- shared glyphs -------------------------------------------------------------------------

def tick(c, cx, cy, s, width, colour, erase=False):
    """A check mark centred near (cx, cy), s units across."""
    c.lines([(cx - s * 0.42, cy + s * 0.02), (cx - s * 0.12, cy + s * 0.3), (cx + s * 0.42, cy - s * 0.28)],
            width, colour, erase)


def cross(c, cx, cy, s, width, colour, erase=False):
    h = s / 2
    c.lines([(cx - h, cy - h), (cx + h, cy + h)], width, colour, erase)
    c.lines([(cx - h, cy + h), (cx + h, cy - h)], width, colour, erase)


def chevron(c, cx, cy, s, width, colour, direction, erase=False):
    """An open arrow head pointing 'left', 'right', 'up' or 'down'; s is its length along the point."""
    h = s / 2
    if direction == "left":
        pts = [(cx + h / 2, cy - h), (cx - h / 2, cy), (cx + h / 2, cy + h)]
    elif direction == "right":
        pts = [(cx - h / 2, cy - h), (cx + h / 2, cy), (cx - h / 2, cy + h)]
    elif direction == "up":
        pts = [(cx - h, cy + h / 2), (cx, cy - h / 2), (cx + h, cy + h / 2)]
    else:
        pts = [(cx - h, cy - h / 2), (cx, cy + h / 2), (cx + h, cy - h / 2)]
    c.lines(pts, width, colour, erase)


def plus(c, cx, cy, s, width, colour, erase=False):
    c.line(cx - s / 2, cy, cx + s / 2, cy, width, colour, erase)
    c.line(cx, cy - s / 2, cx, cy + s / 2, width, colour, erase)


def check_disc(c, colour, r=44):
    c.circle(50, 50, r, colour)
    tick(c, 50, 51, r * 1.05, r * 0.17, None, erase=True)


def empty_ring(c, colour, r=42, width=5):
    c.ring(50, 50, r, width, colour)


def person(c, cx, cy, s, colour, erase=False):
    """Head and shoulders, s units tall, centred at (cx, cy)."""
    c.circle(cx, cy - s * 0.2, s * 0.22, colour, erase)
    c.pie(cx, cy + s * 0.5, s * 0.42, 180, 360, colour, erase)


def bag(c, cx, cy, s, colour, width, filled=False):
    """A shopping bag: a body with a handle."""
    x, y, w, h = cx - s * 0.4, cy - s * 0.2, s * 0.8, s * 0.62
    if filled:
        c.rrect(x, y, w, h, s * 0.08, colour)
    else:
        c.rrect_stroke(x, y, w, h, s * 0.08, width, colour)
    c.arc(cx, cy - s * 0.2, s * 0.2, 180, 360, width, colour)


def bell(c, cx, cy, s, colour, erase=False):
    c.poly([(cx - s * 0.38, cy + s * 0.24), (cx - s * 0.28, cy + s * 0.12), (cx - s * 0.28, cy - s * 0.1),
            (cx - s * 0.18, cy - s * 0.3), (cx, cy - s * 0.38), (cx + s * 0.18, cy - s * 0.3),
            (cx + s * 0.28, cy - s * 0.1), (cx + s * 0.28, cy + s * 0.12), (cx + s * 0.38, cy + s * 0.24)], colour, erase)
    c.circle(cx, cy - s * 0.4, s * 0.06, colour, erase)
    c.circle(cx, cy + s * 0.33, s * 0.1, colour, erase)


def magnifier(c, cx, cy, s, width, colour):
    c.ring(cx - s * 0.08, cy - s * 0.08, s * 0.3, width, colour)
    c.line(cx + s * 0.15, cy + s * 0.15, cx + s * 0.4, cy + s * 0.4, width * 1.2, colour)


def pencil(c, cx, cy, s, colour, erase=False):
    """A pencil lying from the lower left to the upper right."""
    a = math.radians(-45)
    ux, uy = math.cos(a), math.sin(a)
    nx, ny = -uy, ux
    w = s * 0.11

    def at(t, n):
        return (cx + ux * t * s + nx * n, cy + uy * t * s + ny * n)
    c.poly([at(-0.26, -w), at(0.42, -w), at(0.42, w), at(-0.26, w)], colour, erase)
    c.poly([at(-0.3, -w), at(-0.3, w), at(-0.48, 0)], colour, erase)


def share_arrow(c, cx, cy, s, width, colour):
    """A tray with an arrow leaving it upwards."""
    c.lines([(cx - s * 0.18, cy - s * 0.06), (cx - s * 0.36, cy - s * 0.06), (cx - s * 0.36, cy + s * 0.42),
             (cx + s * 0.36, cy + s * 0.42), (cx + s * 0.36, cy - s * 0.06), (cx + s * 0.18, cy - s * 0.06)], width, colour)
    c.line(cx, cy + s * 0.18, cx, cy - s * 0.42, width, colour)
    chevron(c, cx, cy - s * 0.3, s * 0.36, width, colour, "up")


def trash(c, cx, cy, s, width, colour):
    c.line(cx - s * 0.4, cy - s * 0.28, cx + s * 0.4, cy - s * 0.28, width, colour)
    c.lines([(cx - s * 0.12, cy - s * 0.28), (cx - s * 0.12, cy - s * 0.42), (cx + s * 0.12, cy - s * 0.42),
             (cx + s * 0.12, cy - s * 0.28)], width, colour)
    c.lines([(cx - s * 0.3, cy - s * 0.2), (cx - s * 0.25, cy + s * 0.42), (cx + s * 0.25, cy + s * 0.42),
             (cx + s * 0.3, cy - s * 0.2)], width, colour)
    for dx in (-0.1, 0.1):
        c.line(cx + s * dx, cy - s * 0.08, cx + s * dx, cy + s * 0.28, width * 0.8, colour)


def shelf_arrow(c, cx, cy, s, width, colour, up):
    """A goods box with an arrow going onto (up) or off (down) the shelf."""
    c.line(cx - s * 0.4, cy + s * 0.4, cx + s * 0.4, cy + s * 0.4, width, colour)
    y0, y1 = (cy + s * 0.25, cy - s * 0.4) if up else (cy - s * 0.4, cy + s * 0.25)
    c.line(cx, y0, cx, y1, width, colour)
    chevron(c, cx, y1 + (s * 0.1 if up else -s * 0.1), s * 0.42, width, colour, "up" if up else "down")


def folder_group(c, cx, cy, s, width, colour):
    c.lines([(cx - s * 0.42, cy + s * 0.36), (cx - s * 0.42, cy - s * 0.34), (cx - s * 0.12, cy - s * 0.34),
             (cx - s * 0.02, cy - s * 0.22), (cx + s * 0.42, cy - s * 0.22), (cx + s * 0.42, cy + s * 0.36)],
            width, colour, closed=True)
    c.line(cx - s * 0.42, cy - s * 0.08, cx + s * 0.42, cy - s * 0.08, width * 0.8, colour)


def eye(c, cx, cy, s, width, colour):
    c.arc(cx, cy + s * 0.45, s * 0.62, 225, 315, width, colour)
    c.arc(cx, cy - s * 0.45, s * 0.62, 45, 135, width, colour)
    c.circle(cx, cy, s * 0.14, colour)


def ellipsis(c, cx, cy, gap, r, colour):
    for dx in (-gap, 0, gap):
        c.circle(cx + dx, cy, r, colour)


def lock_glyph(c, cx, cy, s, colour, erase=False):
    c.rrect(cx - s * 0.34, cy - s * 0.06, s * 0.68, s * 0.5, s * 0.08, colour, erase)
    c.arc(cx, cy - s * 0.08, s * 0.22, 180, 360, s * 0.1, colour, erase)
    c.line(cx - s * 0.22, cy - s * 0.08, cx - s * 0.22, cy - s * 0.02, s * 0.1, colour, erase)
    c.line(cx + s * 0.22, cy - s * 0.08, cx + s * 0.22, cy - s * 0.02, s * 0.1, colour, erase)


def speech_bubble(c, cx, cy, s, colour, erase=False):
    c.rrect(cx - s * 0.45, cy - s * 0.36, s * 0.9, s * 0.6, s * 0.16, colour, erase)
    c.poly([(cx - s * 0.22, cy + s * 0.2), (cx - s * 0.3, cy + s * 0.42), (cx, cy + s * 0.2)], colour, erase)


def card(c, cx, cy, s, colour, erase=False):
    c.rrect(cx - s * 0.45, cy - s * 0.3, s * 0.9, s * 0.6, s * 0.08, colour, erase)


# ---- check marks, choosers and radio buttons ------------------------------------------------

for _name, _size, _colour in [("admin_check", 40, RED), ("doorShop_selected", 40, RED),
                              ("red_check_mark", 40, RED), ("type_check", 24, RED), ("list_itemSelected", 44, RED),
                              ("choose", 48, RED)]:
    @picture(_name, _size)
    def _plain_tick(c, colour=_colour):
        tick(c, 50, 52, 72, 10, colour)

for _name, _size, _colour in [("chat_choose_on", 40, GREEN), ("radio_checked", 40, RED),
                              ("list_edit_selected", 30, RED), ("logistics_selected", 44, RED),
                              ("icon_choose", 48, RED)]:
    @picture(_name, _size)
    def _disc_tick(c, colour=_colour):
        check_disc(c, colour)

for _name, _size, _colour in [("chat_choose", 40, LIGHT), ("chat_choose_off", 40, LIGHT), ("icon_unchoose", 48, LIGHT),
                              ("list_edit_unselect", 40, LIGHT)]:
    @picture(_name, _size)
    def _ring(c, colour=_colour):
        empty_ring(c, colour)


@picture("group_check", 28, 20, grid=28)
def _group_tick(c):
    # The chosen group's tick at the row's right end, 14 by 10 points.
    c.lines([(3, 10), (10, 17), (25, 3)], 3, RED)


@picture("ok", 160)
def _certified(c):
    # The certification result's mark, 80 points across at the top of its screen.
    check_disc(c, RED, r=46)


@picture("ShareView.bundle/chat_choose_on.png", 16)
def _share_tick(c):
    check_disc(c, GREEN, r=46)


@picture("list_edit_deselected", 44)
def _deselected(c):
    c.circle(50, 50, 40, (0, 0, 0, 90))
    c.ring(50, 50, 40, 5, WHITE)


@picture("list_edit_delete", 44)
def _delete_disc(c):
    c.circle(50, 50, 42, RED)
    c.line(28, 50, 72, 50, 10, WHITE)


@picture("icon_closepic", 40)
def _close_picture(c):
    c.circle(50, 50, 44, (0, 0, 0, 150))
    cross(c, 50, 50, 34, 8, WHITE)


@picture("chat_hint_close", 32)
def _hint_close(c):
    cross(c, 50, 50, 46, 9, GREY)


@picture("icon_color_choose", 40)
def _colour_mark(c):
    c.ring(50, 50, 42, 8, WHITE)
    tick(c, 50, 52, 46, 9, WHITE)


# ---- arrows -----------------------------------------------------------------------------

@picture("back", 24, 42, grid=24)
def _back(c):
    chevron(c, 11, 21, 22, 2.6, DARK, "left")


@picture("navi_back", 24, 42, grid=24)
def _navi_back(c):
    chevron(c, 11, 21, 22, 2.6, DARK, "left")


@picture("more", 26, 16, grid=26)
def _title_down(c):
    # Beside the chart title's dark words.
    chevron(c, 13, 8, 12, 2.4, DARK, "down")


@picture("more_back", 26, 16, grid=26)
def _title_up(c):
    chevron(c, 13, 8, 12, 2.4, DARK, "up")


@picture("sku_pulldown", 24)
def _sku_down(c):
    c.poly([(22, 36), (78, 36), (50, 68)], GREY)


@picture("sku_push", 24)
def _sku_up(c):
    c.poly([(22, 64), (78, 64), (50, 32)], RED)


# The goods group button's arrow beside its title, 10 by 6 points: down while closed, up while open.
@picture("tag_pulldown", 20, 12, grid=20)
def _tag_down(c):
    c.poly([(2, 2), (18, 2), (10, 10.5)], GREY)


@picture("tag_push", 20, 12, grid=20)
def _tag_up(c):
    c.poly([(2, 10), (18, 10), (10, 1.5)], RED)


@picture("CorwinImageCropper.bundle/next@2x.png", 40)
def _next(c):
    c.circle(50, 50, 40, (0, 0, 0, 110))
    chevron(c, 53, 50, 44, 8, WHITE, "right")


@picture("CorwinImageCropper.bundle/previous@2x.png", 40)
def _previous(c):
    c.circle(50, 50, 40, (0, 0, 0, 110))
    chevron(c, 47, 50, 44, 8, WHITE, "left")


# ---- goods actions, toolbars and shelves --------------------------------------------------

def action_disc(colour, glyph):
    def draw(c):
        c.circle(50, 50, 44, colour)
        glyph(c)
    return draw


picture("goods_edit", 44)(action_disc(BLUE, lambda c: pencil(c, 50, 50, 56, WHITE)))
picture("goods_share", 44)(action_disc(BLUE, lambda c: share_arrow(c, 50, 52, 46, 6, WHITE)))
picture("goods_upshelf", 44)(action_disc(GREEN, lambda c: shelf_arrow(c, 50, 50, 50, 7, WHITE, True)))
picture("goods_downshelf", 44)(action_disc(ORANGE, lambda c: shelf_arrow(c, 50, 50, 50, 7, WHITE, False)))
picture("goods_delete", 44)(action_disc(RED, lambda c: trash(c, 50, 50, 50, 6, WHITE)))
picture("icon_bottom_up", 44)(action_disc(GREEN, lambda c: shelf_arrow(c, 50, 50, 50, 7, WHITE, True)))
picture("icon_bottom_down", 44)(action_disc(GREY, lambda c: shelf_arrow(c, 50, 50, 50, 7, WHITE, False)))

for _name, _glyph in [("toolbar_delete", lambda c: trash(c, 50, 50, 70, 6, DARK)),
                      ("toolbar_upshelf", lambda c: shelf_arrow(c, 50, 50, 68, 6, DARK, True)),
                      ("toolbar_downshelf", lambda c: shelf_arrow(c, 50, 50, 68, 6, DARK, False)),
                      ("toolbar_group", lambda c: folder_group(c, 50, 50, 72, 6, DARK)),
                      ("icon_tab_edit", lambda c: pencil(c, 50, 50, 72, DARK)),
                      ("icon_tab_share", lambda c: share_arrow(c, 50, 52, 64, 6, DARK)),
                      ("icon_tab_view", lambda c: eye(c, 50, 50, 72, 6, DARK))]:
    picture(_name, 44)(_glyph)


@picture("product_more", 44)
def _product_more(c):
    ellipsis(c, 50, 50, 22, 7, GREY)


@picture("card_more", 44)
def _card_more(c):
    ellipsis(c, 50, 50, 22, 7, DARK)


@picture("lock", 44)
def _lock(c):
    c.circle(50, 50, 44, LIGHT)
    lock_glyph(c, 50, 50, 56, WHITE)


@picture("lock_goods_control_normal", 44)
def _locked_action(c):
    c.circle(50, 50, 44, LIGHT)
    lock_glyph(c, 50, 50, 56, WHITE)
    c.circle(76, 76, 16, GREY)
    ellipsis(c, 76, 76, 8, 2.6, WHITE)


@picture("show_group", 44)
def _show_group(c):
    c.circle(50, 50, 44, LIGHT)
    for y in (34, 50, 66):
        c.line(30, y, 70, y, 7, WHITE)


@picture("productExtend", 44)
def _extend(c):
    c.circle(50, 50, 44, BLUE)
    plus(c, 50, 50, 44, 9, WHITE)


@picture("sku_add", 40)
def _sku_add(c):
    c.ring(50, 50, 40, 5, RED)
    plus(c, 50, 50, 40, 6, RED)


@picture("addAndShare", 44)
def _add_and_share(c):
    # The button's white "+" title lies on it: a blue disc on the white bar.
    c.circle(50, 50, 44, BLUE)
    plus(c, 50, 50, 40, 8, WHITE)


@picture("shelfProduct_white", 44)
def _shelf_white(c):
    bag(c, 50, 54, 70, WHITE, 6)
    plus(c, 50, 62, 22, 6, WHITE)


@picture("shareProduct_white", 44)
def _share_white(c):
    share_arrow(c, 50, 52, 64, 6, WHITE)


@picture("tab_goods_normal", 50)
def _tab_goods(c):
    bag(c, 50, 52, 74, GREY, 6)


@picture("tab_goods_selected", 50)
def _tab_goods_on(c):
    bag(c, 50, 52, 74, RED, 6, filled=True)
    c.arc(50, 42, 9, 0, 180, 5, WHITE)


@picture("tab_more_normal", 50)
def _tab_more(c):
    for x, y in ((30, 30), (70, 30), (30, 70)):
        c.rrect_stroke(x - 14, y - 14, 28, 28, 6, 5, GREY)
    c.ring(70, 70, 14, 5, GREY)


@picture("tab_more_selected", 50)
def _tab_more_on(c):
    for x, y in ((30, 30), (70, 30), (30, 70)):
        c.rrect(x - 16, y - 16, 32, 32, 7, RED)
    c.circle(70, 70, 16, RED)


# ---- chat -------------------------------------------------------------------------------

def function_tile(c, glyph):
    """The chat function panel's tile: a white rounded square with a hairline and a grey glyph."""
    c.rrect(3, 3, 94, 94, 16, (216, 216, 220))
    c.rrect(4.5, 4.5, 91, 91, 15, WHITE)
    glyph(c)


@picture("chat_camera", 120)
def _chat_camera(c):
    def glyph(c):
        c.rrect(24, 36, 52, 36, 7, (120, 120, 120))
        c.rrect(38, 30, 24, 10, 3, (120, 120, 120))
        c.circle(50, 54, 12, WHITE)
        c.circle(50, 54, 7.5, (120, 120, 120))
        c.circle(68, 43, 2.5, WHITE)
    function_tile(c, glyph)


@picture("chat_album", 120)
def _chat_album(c):
    def glyph(c):
        c.rrect_stroke(24, 30, 52, 40, 5, 4.5, (120, 120, 120))
        c.circle(38, 42, 5, (120, 120, 120))
        c.poly([(28, 66), (44, 50), (54, 60), (62, 52), (72, 66)], (120, 120, 120))
    function_tile(c, glyph)


@picture("chat_quick_reply", 120)
def _chat_quick_reply(c):
    def glyph(c):
        speech_bubble(c, 50, 50, 54, (120, 120, 120))
        c.poly([(52, 32), (42, 52), (50, 52), (46, 66), (58, 44), (50, 44), (54, 32)], WHITE)
    function_tile(c, glyph)


@picture("record_btn_normal", 60)
def _record(c):
    c.circle(50, 50, 46, WHITE)
    c.ring(50, 50, 46, 2, (210, 210, 210))
    c.rrect(41, 22, 18, 34, 9, (120, 120, 120))
    c.arc(50, 44, 18, 0, 180, 4, (120, 120, 120))
    c.line(50, 62, 50, 74, 4, (120, 120, 120))
    c.line(40, 75, 60, 75, 4, (120, 120, 120))


@picture("record_btn_cancel", 60)
def _record_cancel(c):
    c.circle(50, 50, 46, RED)
    c.rrect(41, 22, 18, 34, 9, WHITE)
    c.arc(50, 44, 18, 0, 180, 4, WHITE)
    c.line(50, 62, 50, 74, 4, WHITE)
    c.line(40, 75, 60, 75, 4, WHITE)
    c.line(28, 24, 72, 76, 6, RED)
    c.line(28, 24, 72, 76, 3, WHITE)


@picture("online_message", 60)
def _online(c):
    speech_bubble(c, 50, 50, 80, (70, 190, 90))
    ellipsis(c, 50, 44, 14, 4.5, WHITE)


@picture("offline_message", 60)
def _offline(c):
    speech_bubble(c, 50, 50, 80, (170, 170, 170))
    c.line(36, 44, 64, 44, 6, WHITE)


for _side, _sign in (("left", 1), ("right", -1)):
    for _frame in (1, 2, 3):
        @picture("voice_anim_%s_%d" % (_side, _frame), 36)
        def _voice(c, sign=_sign, frame=_frame):
            # Waves spread from the speaker on the bubble's own side: one, two, then three arcs.
            colour = DARK if sign > 0 else WHITE
            ox = 22 if sign > 0 else 78
            a0 = -45 if sign > 0 else 135
            c.pie(ox, 50, 12, a0, a0 + 90, colour)
            for k in range(1, frame + 1):
                c.arc(ox, 50, 10 + 17 * k, a0, a0 + 90, 8, colour)


@picture("searchcontacticon", 44)
def _search_contact(c):
    magnifier(c, 50, 50, 72, 6, GREY)


@picture("searchorder", 44)
def _search_order(c):
    magnifier(c, 50, 50, 72, 6, DARK)


def service_head(colour, badge=None):
    def draw(c):
        person(c, 46, 44, 74, colour)
        c.arc(46, 30, 26, 180, 360, 5, colour)
        if badge:
            c.circle(78, 76, 17, WHITE)
            badge(c)
    return draw


# The reception state on the white bar: an agent with a headset in the state's colour.
picture("topbar_CustomerService_online", 44)(service_head((70, 190, 90), lambda c: c.circle(78, 76, 12, (70, 190, 90))))
picture("topbar_CustomerService_busy", 44)(service_head(ORANGE, lambda c: c.circle(78, 76, 12, ORANGE)))
picture("topbar_CustomerService_off", 44)(service_head(GREY, lambda c: cross(c, 78, 76, 12, 5, GREY)))
picture("topbar_CustomerService_empty", 44)(service_head(LIGHT))


# ---- customers ----------------------------------------------------------------------------

@picture("contactMale", 32)
def _male(c):
    c.ring(42, 58, 22, 9, BLUE)
    c.line(58, 42, 82, 18, 9, BLUE)
    c.lines([(62, 16), (84, 16), (84, 38)], 9, BLUE)


@picture("contactFemale", 32)
def _female(c):
    c.ring(50, 38, 24, 9, (255, 110, 150))
    c.line(50, 62, 50, 92, 9, (255, 110, 150))
    c.line(36, 78, 64, 78, 9, (255, 110, 150))


def row_tile(colour, glyph):
    def draw(c):
        c.rrect(6, 6, 88, 88, 20, colour)
        glyph(c)
    return draw


picture("contactTag", 40)(row_tile(BLUE, lambda c: (c.poly([(24, 30), (54, 30), (78, 54), (54, 78), (24, 48)], WHITE),
                                                       c.circle(36, 42, 5, BLUE))))
picture("memProfile", 40)(row_tile(RED, lambda c: person(c, 50, 48, 62, WHITE)))
picture("purchase_order", 40)(row_tile(ORANGE, lambda c: (c.rrect(28, 22, 44, 58, 6, WHITE),
                                                           [c.line(37, y, 63, y, 5, ORANGE) for y in (38, 50, 62)])))


def vip_card(colour):
    def draw(c):
        c.circle(50, 50, 44, colour)
        card(c, 50, 50, 58, WHITE)
        c.line(30, 40, 70, 40, 6, colour)
        c.line(32, 58, 50, 58, 5, colour)
    return draw


picture("memberCard", 44)(vip_card(ORANGE))
picture("memberCard_invalid", 44)(vip_card(LIGHT))


def points_coin(colour):
    def draw(c):
        c.circle(50, 50, 44, colour)
        c.ring(50, 50, 31, 5, WHITE)
        star(c, 50, 51, 20, WHITE)
    return draw


def star(c, cx, cy, r, colour, erase=False):
    pts = []
    for i in range(10):
        a = math.radians(-90 + 36 * i)
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    c.poly(pts, colour, erase)


picture("point", 44)(points_coin((240, 90, 60)))
picture("point_invalid", 44)(points_coin(LIGHT))


@picture("customerTag", 44)
def _customer_tag(c):
    c.circle(50, 50, 44, (52, 152, 219))
    c.poly([(26, 32), (54, 32), (76, 54), (54, 76), (26, 48)], WHITE)
    c.circle(37, 43, 5, (52, 152, 219))


# ---- shop settings rows ---------------------------------------------------------------

picture("icon_pay", 40)(row_tile((255, 153, 0), lambda c: (card(c, 50, 50, 64, WHITE), c.line(22, 42, 78, 42, 7, (255, 153, 0)))))
picture("icon_notice", 40)(row_tile((157, 110, 230), lambda c: bell(c, 50, 50, 64, WHITE)))
picture("icon_service", 40)(row_tile((66, 160, 240), lambda c: (speech_bubble(c, 50, 50, 62, WHITE),
                                                                ellipsis(c, 50, 45, 11, 3.5, (66, 160, 240)))))
picture("icon_administrator", 40)(row_tile((255, 110, 150), lambda c: person(c, 50, 48, 62, WHITE)))
picture("icon_return_address", 40)(row_tile((80, 200, 120), lambda c: (
    c.circle(50, 42, 20, WHITE), c.poly([(33, 52), (67, 52), (50, 78)], WHITE), c.circle(50, 42, 8, (80, 200, 120)))))


@picture("icon_bankcard", 44)
def _bank_card(c):
    c.rrect(6, 20, 88, 60, 8, (58, 144, 226))
    c.rrect(6, 32, 88, 12, 0, (30, 90, 160))
    c.rrect(16, 56, 26, 10, 3, WHITE)


@picture("home_notice", 44)
def _home_notice(c):
    # A loudspeaker for the notice line.
    c.poly([(14, 40), (30, 40), (56, 20), (56, 80), (30, 60), (14, 60)], ORANGE)
    c.arc(56, 50, 16, -50, 50, 6, ORANGE)
    c.arc(56, 50, 30, -50, 50, 6, ORANGE)


@picture("notify", 40)
def _notify(c):
    bell(c, 50, 50, 80, WHITE)


@picture("nav_help_btn", 44)
def _help(c):
    c.ring(50, 50, 38, 6, BLUE)
    c.arc(50, 40, 11, 180, 405, 7, BLUE)
    c.line(50, 52, 50, 58, 7, BLUE)
    c.circle(50, 70, 4.5, BLUE)


@picture("piechart", 44)
def _pies(c):
    c.pie(54, 54, 36, -90, 180, BLUE)
    c.pie(47, 47, 36, 180, 270, BLUE)


@picture("product_freight_information", 40)
def _freight_info(c):
    c.ring(50, 50, 38, 6, BLUE)
    c.circle(50, 31, 5, BLUE)
    c.line(50, 45, 50, 70, 8, BLUE)


# ---- orders and the overview -----------------------------------------------------------

@picture("order_memo", 40)
def _memo(c):
    c.rrect(22, 12, 56, 76, 8, ORANGE)
    for y in (34, 50, 66):
        c.line(34, y, 66, y, 6, WHITE)


@picture("order_scan", 44)
def _scan(c):
    for x, w in ((22, 4), (30, 8), (42, 4), (50, 6), (60, 4), (68, 8), (78, 4)):
        c.rrect(x - w / 2, 28, w, 44, 0, DARK)
    for sx, sy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
        x, y = 50 - sx * 40, 50 - sy * 40
        c.lines([(x, y + sy * 14), (x, y), (x + sx * 14, y)], 5, DARK)


@picture("waitSend", 44)
def _wait_send(c):
    # A parcel waiting to go out.
    c.poly([(50, 14), (86, 30), (50, 46), (14, 30)], ORANGE)
    c.poly([(14, 36), (47, 51), (47, 88), (14, 72)], ORANGE)
    c.poly([(86, 36), (53, 51), (53, 88), (86, 72)], (230, 130, 0))


@picture("feedBackOrder", 44)
def _feedback(c):
    speech_bubble(c, 50, 50, 84, (58, 144, 226))
    star(c, 50, 43, 16, WHITE)


@picture("cashier_discount", 44)
def _discount(c):
    c.circle(50, 50, 44, RED)
    c.line(34, 68, 66, 32, 7, WHITE)
    c.ring(36, 36, 7, 5, WHITE)
    c.ring(64, 64, 7, 5, WHITE)


@picture("cashier_undiscount", 44)
def _undiscount(c):
    c.circle(50, 50, 44, LIGHT)
    c.line(34, 68, 66, 32, 7, WHITE)
    c.ring(36, 36, 7, 5, WHITE)
    c.ring(64, 64, 7, 5, WHITE)


# ---- marketing and shop templates ------------------------------------------------------------

@picture("marketcollectionnewsign", 60)
def _new_sign(c):
    # The red corner ribbon of a new tool, a white star on it.
    c.poly([(0, 0), (100, 0), (100, 100)], RED)
    star(c, 72, 28, 14, WHITE)


@picture("overdue", 110)
def _overdue(c):
    # The expired stamp lies over the form's top rows: strokes only, so the words under it show.
    ink = (150, 150, 150, 200)
    c.ring(50, 50, 44, 4, ink)
    c.ring(50, 50, 36, 2, ink)
    c.ring(50, 50, 20, 4, ink)
    c.lines([(50, 38), (50, 50), (60, 56)], 4, ink)
    c.line(10, 72, 90, 28, 5, ink)


@picture("stock_urge", 80)
def _stock_urge(c):
    c.circle(50, 50, 44, ORANGE)
    c.line(50, 26, 50, 56, 10, WHITE)
    c.circle(50, 72, 6, WHITE)


def badge(colour, glyph):
    def draw(c):
        c.rrect(4, 6, 92, 54, 10, colour)
        glyph(c)
    return draw


picture("form_single", 60, 40)(badge(RED, lambda c: c.rrect(38, 18, 24, 30, 4, WHITE)))
picture("form_multy", 60, 40)(badge(ORANGE, lambda c: (c.rrect(28, 16, 22, 28, 4, WHITE), c.rrect(52, 22, 22, 28, 4, WHITE))))
picture("form_unused", 60, 40)(badge(LIGHT, lambda c: c.line(34, 33, 66, 33, 6, WHITE)))


@picture("recommand", 80)
def _recommended(c):
    # The recommended badge over a template preview's top-left corner (40 points).
    c.poly([(0, 0), (100, 0), (0, 100)], RED)
    star(c, 28, 28, 16, WHITE)


@picture("template_using", 250, 60)
def _using(c):
    # The in-use band takes the place of the template's name under its preview.
    c.rrect(0, 0, 100, 24, 0, (76, 187, 23, 230))
    c.circle(50, 12, 8, WHITE)
    tick(c, 50, 12.5, 9, 2.2, (76, 187, 23))


def template_preview(theme, glyph):
    """A shop template's preview page, stretched over its cell: a bar in the template's colour,
    a banner with its symbol, two columns of goods and a tab bar."""
    def draw(c):
        c.fill((246, 246, 246))
        c.rrect(0, 0, 100, 10, 0, theme)
        c.rrect(36, 4, 28, 2.5, 1.2, WHITE)
        c.rrect(4, 13, 92, 36, 3, theme + (60,))
        glyph(c, theme)
        for x in (4, 52):
            for y in (53, 80):
                c.rrect(x, y, 44, 24, 2, WHITE)
                c.rrect(x + 3, y + 3, 14, 14, 1.5, theme + (110,))
                c.rrect(x + 20, y + 5, 20, 2.5, 1.2, (190, 190, 190))
                c.rrect(x + 20, y + 11, 12, 2.5, 1.2, theme)
        c.rrect(0, 106, 100, 8, 0, WHITE)
        for x in (17, 39, 61, 83):
            c.circle(x, 110, 2.2, theme if x == 17 else (190, 190, 190))
    return draw


def _grid_glyph(c, k):
    for x in (38, 52):
        for y in (21, 34):
            c.rrect(x, y, 10, 10, 2, k)


def _bowl_glyph(c, k):
    c.pie(50, 30, 16, 0, 180, k)
    c.line(40, 24, 56, 16, 2.5, k)
    c.line(46, 25, 62, 17, 2.5, k)


def _apple_glyph(c, k):
    c.circle(45, 34, 10, k)
    c.circle(55, 34, 10, k)
    c.line(50, 25, 53, 17, 2.5, (110, 160, 60))
    c.ellipse(58, 19, 5, 3, (110, 190, 80))


def _lipstick_glyph(c, k):
    c.rrect(44, 30, 12, 14, 2, k)
    c.poly([(45, 30), (45, 20), (55, 16), (55, 30)], k)


def _store_glyph(c, k):
    c.poly([(34, 28), (38, 18), (62, 18), (66, 28)], k)
    c.rrect(37, 29, 26, 15, 1.5, k)
    c.rrect(46, 34, 8, 10, 1, WHITE)


def _flower_glyph(c, k):
    c.line(50, 32, 50, 46, 2.5, (90, 160, 70))
    for a in range(0, 360, 72):
        c.circle(50 + 7 * math.cos(math.radians(a)), 25 + 7 * math.sin(math.radians(a)), 5.5, k)
    c.circle(50, 25, 4, (255, 200, 60))


picture("template_common", 250, 284)(template_preview((58, 144, 226), _grid_glyph))
picture("template_outFood", 250, 284)(template_preview((255, 140, 40), _bowl_glyph))
picture("template_food", 250, 284)(template_preview((235, 85, 60), _apple_glyph))
picture("template_beauty", 250, 284)(template_preview((230, 100, 150), _lipstick_glyph))
picture("template_offlineDoor", 250, 284)(template_preview((200, 70, 100), _store_glyph))
picture("template_flower", 250, 284)(template_preview((100, 180, 90), _flower_glyph))


@picture("icon_tab_enter", 60)
def _manual_input(c):
    c.rrect_stroke(8, 22, 84, 56, 8, 5, WHITE)
    for y in (36, 50):
        for x in range(20, 84, 14):
            c.rrect(x - 4, y - 4, 8, 8, 2, WHITE)
    c.line(32, 64, 68, 64, 6, WHITE)


# ---- the rich text editor's bar ---------------------------------------------------------------

@picture("icon_tab_font", 90)
def _font(c):
    c.line(30, 26, 70, 26, 8, DARK)
    c.line(50, 26, 50, 76, 8, DARK)


@picture("icon_tab_font_choose", 90)
def _font_on(c):
    c.line(30, 26, 70, 26, 8, (0, 122, 255))
    c.line(50, 26, 50, 76, 8, (0, 122, 255))


@picture("icon_tab_keyborad", 90, 60)
def _keyboard(c):
    c.rrect_stroke(14, 8, 72, 42, 6, 4, DARK)
    for y in (18, 28):
        for x in range(25, 80, 10):
            c.rrect(x - 3, y - 3, 6, 6, 1.5, DARK)
    c.line(34, 39, 66, 39, 4, DARK)
    chevron(c, 50, 58, 12, 3.5, DARK, "down")


@picture("icon_tab_palette", 90)
def _palette(c):
    c.circle(50, 50, 32, DARK)
    c.circle(66, 64, 9, None, erase=True)
    for (x, y), k in zip(((36, 40), (50, 32), (64, 40), (36, 58)), ((255, 80, 80), (255, 200, 0), (58, 144, 226), (76, 187, 23))):
        c.circle(x, y, 5.5, k)


@picture("icon_tab_pic", 90)
def _insert_picture(c):
    c.rrect_stroke(20, 26, 60, 48, 5, 5, DARK)
    c.circle(36, 40, 5, DARK)
    c.poly([(26, 68), (44, 50), (54, 60), (62, 52), (74, 68)], DARK)


def render(name, width, height, grid, fn, root=ROOT):
    c = Canvas(width, height, grid)
    fn(c)
    path = os.path.join(root, name if name.endswith(".png") else name + "@2x.png")
    c.save(path)
    return path


def contact_sheet(paths, out, zoom=3, columns=10):
    cell = 200
    rows = (len(paths) + columns - 1) // columns
    w, h = columns * cell, rows * cell
    buf = bytearray(w * h * 4)
    for i in range(w * h):
        light = ((i % w) // 10 + (i // w) // 10) % 2
        buf[i * 4:i * 4 + 4] = b"\xe0\xd0\xe0\xff" if light else b"\xb0\xa8\xc0\xff"
    for k, p in enumerate(paths):
        pw, ph, px = read_png(p)
        z = max(1, min(zoom, (cell - 8) // max(pw, ph)))
        ox, oy = (k % columns) * cell + 4, (k // columns) * cell + 4
        for y in range(min(ph * z, cell - 8)):
            for x in range(min(pw * z, cell - 8)):
                s = ((y // z) * pw + x // z) * 4
                a = px[s + 3] / 255
                d = ((oy + y) * w + ox + x) * 4
                for j in range(3):
                    buf[d + j] = int(px[s + j] * a + buf[d + j] * (1 - a))
    write_png(out, w, h, buf)


def main(argv):
    sheet = None
    if "--sheet" in argv:
        i = argv.index("--sheet")
        sheet = argv[i + 1]
        argv = argv[:i] + argv[i + 2:]
    entries = PICTURES + emoticons.pictures() + illustrations.pictures()
    wanted = set(argv)
    written = []
    for name, width, height, grid, fn in entries:
        short = name.split("/")[-1].replace("@2x.png", "").replace(".png", "")
        if wanted and short not in wanted and name not in wanted:
            continue
        written.append(render(name, width, height, grid, fn))
    if sheet:
        contact_sheet(written, sheet)
    print("%d pictures written" % len(written))


if __name__ == "__main__":
    main(sys.argv[1:])
