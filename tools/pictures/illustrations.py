"""The larger pictures: the brochure styles' thumbnails (also the ground of the style's head
preview, so their middle stays calm for the titles written over it), the home guide's five page
pictures (a phone showing the feature beside a sign of it), the voucher row's date strips, the
goods page templates' previews, the certification prompt's samples, the about page's mark and the
empty list's carton."""
import math

from registry import registrar

WHITE = (255, 255, 255)
RED = (255, 80, 80)
ROSE = (230, 96, 96)
PALE = (255, 236, 236)
INK = (80, 80, 80)
GREY = (153, 153, 153)
LIGHT = (221, 221, 221)
FAINT = (240, 240, 240)

ENTRIES = []
picture = registrar(ENTRIES)


def pictures():
    return list(ENTRIES)


def bars(c, x, y, widths, height, gap, colour):
    """Lines of 'text': one rounded bar per width, one under the other."""
    for i, w in enumerate(widths):
        c.rrect(x, y + i * (height + gap), w, height, height / 2, colour)


def photo(c, x, y, w, h, ground, hill, sun=None):
    """A picture block: a ground with a hill and a sun, what a goods photo reads as in miniature."""
    c.rrect(x, y, w, h, min(w, h) * 0.06, ground)
    c.poly([(x, y + h), (x + w * 0.35, y + h * 0.45), (x + w * 0.6, y + h * 0.75), (x + w * 0.75, y + h * 0.6),
            (x + w, y + h * 0.9), (x + w, y + h)], hill)
    if sun:
        c.circle(x + w * 0.75, y + h * 0.28, min(w, h) * 0.12, sun)


# ---- the brochure styles: 100 x 120 points -------------------------------------------------
# Over style 1 the titles run in columns on the right half; over the others they are centred
# lines between a fifth and four fifths of the height, in black.

SLATE = (97, 114, 144)
PAPER = (244, 236, 218)


@picture("brochure_art_retro_thumbnail", 200, 240)
def _retro(c):
    c.fill(PAPER)
    c.rrect_stroke(4, 4, 92, 112, 1, 1.2, SLATE)
    c.rrect_stroke(6.5, 6.5, 87, 107, 0.5, 0.5, SLATE)
    for x, y, a in ((6.5, 6.5, 0), (93.5, 6.5, 90), (93.5, 113.5, 180), (6.5, 113.5, 270)):
        c.arc(x, y, 5, a, a + 90, 0.8, SLATE)
    # a pale sun over far hills on the left, the columns' side kept bare
    c.circle(24, 34, 11, (236, 190, 150))
    c.poly([(7, 92), (16, 70), (24, 78), (34, 62), (46, 92)], (190, 196, 206))
    c.poly([(7, 92), (12, 82), (22, 86), (30, 76), (44, 92)], (150, 162, 182))
    c.rrect(7, 92, 86, 21, 0, (226, 214, 188))
    for y in (97, 102, 107):
        c.line(12, y, 40, y, 0.5, (190, 176, 150))
    for x, y in ((20, 52), (27, 48)):
        c.arc(x - 1.8, y, 1.8, 200, 340, 0.6, SLATE)
        c.arc(x + 1.8, y, 1.8, 200, 340, 0.6, SLATE)
    c.rrect(86, 96, 6, 6, 0.6, (200, 70, 60))
    c.rrect_stroke(87.2, 97.2, 3.6, 3.6, 0.2, 0.5, PAPER)


MINT = (225, 245, 238)
LEAF = (140, 200, 160)
PINK = (255, 182, 193)


def _leaf(c, cx, cy, length, angle, colour):
    a = math.radians(angle)
    ux, uy = math.cos(a), math.sin(a)
    nx, ny = -uy, ux
    w = length * 0.28
    pts = []
    for i in range(13):
        t = i / 12
        pts.append((cx + ux * length * t + nx * w * math.sin(math.pi * t), cy + uy * length * t + ny * w * math.sin(math.pi * t)))
    for i in range(11, 0, -1):
        t = i / 12
        pts.append((cx + ux * length * t - nx * w * math.sin(math.pi * t), cy + uy * length * t - ny * w * math.sin(math.pi * t)))
    c.poly(pts, colour)


def _blossom(c, cx, cy, r, colour, heart=(255, 220, 120)):
    for k in range(5):
        a = math.radians(k * 72 - 90)
        c.circle(cx + r * math.cos(a), cy + r * math.sin(a), r * 0.72, colour)
    c.circle(cx, cy, r * 0.5, heart)


@picture("brochure_cute_thumbnail", 200, 240)
def _cute(c):
    c.fill(MINT)
    for x, y, r in ((14, 22, 1.4), (86, 16, 1.2), (90, 60, 1.6), (10, 70, 1.1), (50, 10, 1.0), (70, 108, 1.3), (30, 112, 1.1)):
        c.circle(x, y, r, WHITE)
    c.rrect(9, 18, 82, 86, 6, (255, 255, 255, 200))
    c.rrect_stroke(12, 21, 76, 80, 4.5, 0.6, PINK)
    _leaf(c, 2, 8, 16, 35, LEAF)
    _leaf(c, 6, 4, 12, 10, (170, 220, 180))
    _leaf(c, 98, 112, 16, 215, LEAF)
    _leaf(c, 94, 116, 12, 190, (170, 220, 180))
    _blossom(c, 12, 14, 3.4, PINK)
    _blossom(c, 88, 106, 3.4, PINK)
    _blossom(c, 82, 10, 2.2, (255, 210, 220))
    for i, k in enumerate((PINK, (170, 220, 180), (255, 210, 150))):
        c.rrect(30 + i * 14, 110, 10, 6, 3, k)


NAVY = (34, 52, 86)
GOLD = (200, 160, 80)


@picture("brochure_business_thumbnail", 200, 240)
def _business(c):
    c.fill((246, 247, 249))
    c.rrect(0, 0, 100, 16, 0, NAVY)
    c.rrect(0, 16, 100, 1.2, 0, GOLD)
    bars(c, 8, 6, (18,), 3, 0, (255, 255, 255, 220))
    for x in (70, 77, 84):
        c.rrect(x, 6, 4, 3, 1.5, (255, 255, 255, 150))
    c.line(10, 22, 90, 22, 0.4, (200, 205, 214))
    c.line(10, 90, 90, 90, 0.4, (200, 205, 214))
    for i in range(3):
        photo(c, 14 + i * 26, 94, 20, 11, (220, 226, 236), (160, 174, 198))
    c.poly([(0, 120), (0, 111), (62, 111), (56, 120)], NAVY)
    c.poly([(64, 111), (66.5, 111), (60.5, 120), (58, 120)], GOLD)
    c.poly([(68.5, 111), (100, 111), (100, 120), (62.5, 120)], NAVY)


CHINA_RED = (196, 30, 36)
CREAM = (255, 246, 226)
GILT = (236, 186, 70)


def _lantern(c, cx, top, s):
    c.line(cx, 0, cx, top, 0.6, GILT)
    c.rrect(cx - s * 0.35, top, s * 0.7, s * 0.14, s * 0.04, GILT)
    c.ellipse(cx, top + s * 0.62, s * 0.55, s * 0.48, (220, 40, 40))
    for dx in (-0.25, 0, 0.25):
        c.line(cx + s * dx, top + s * 0.2, cx + s * dx * 1.2, top + s * 1.04, 0.4, (170, 20, 26))
    c.rrect(cx - s * 0.35, top + s * 1.06, s * 0.7, s * 0.14, s * 0.04, GILT)
    for dx in (-0.15, 0, 0.15):
        c.line(cx + s * dx, top + s * 1.2, cx + s * dx, top + s * 1.6, 0.5, GILT)


@picture("brochure_chinese_style_thumbnail", 200, 240)
def _chinese(c):
    c.fill(CHINA_RED)
    c.rrect(7, 14, 86, 92, 2, CREAM)
    c.rrect_stroke(9, 16, 82, 88, 1, 0.7, GILT)
    # the frame's corners in a fretwork step
    for x, y, sx, sy in ((9, 16, 1, 1), (91, 16, -1, 1), (9, 104, 1, -1), (91, 104, -1, -1)):
        c.lines([(x + sx * 2, y + sy * 8), (x + sx * 2, y + sy * 2), (x + sx * 8, y + sy * 2),
                 (x + sx * 8, y + sy * 5), (x + sx * 5, y + sy * 5)], 0.7, CHINA_RED)
    _lantern(c, 16, 2, 8)
    _lantern(c, 84, 2, 8)
    for k in range(5):  # a string of coins along the foot
        x = 18 + k * 16
        c.circle(x, 113, 3.2, GILT)
        c.rrect(x - 1, 112, 2, 2, 0, CHINA_RED)
        if k < 4:
            c.line(x + 3.2, 113, x + 12.8, 113, 0.5, GILT)
    for k in range(8):
        a = math.radians(k * 45)
        c.line(50 + 3 * math.cos(a), 8 + 3 * math.sin(a), 50 + 5.5 * math.cos(a), 8 + 5.5 * math.sin(a), 0.6, GILT)
    c.circle(50, 8, 2, GILT)


# ---- the home guide's pages: 170 x 130 points ------------------------------------------------
# A phone in the middle left showing the new feature's screen, its sign on the right.

GUIDE_H = 76.47  # 100 units wide, 340 x 260 pixels


def phone(c, x, y, w, h):
    """A phone's outline; returns its screen's box (x, y, w, h)."""
    c.rrect(x + 0.6, y + 1.2, w, h, w * 0.14, (0, 0, 0, 30))
    c.rrect(x, y, w, h, w * 0.14, (60, 64, 72))
    sx, sy, sw, sh = x + w * 0.07, y + h * 0.11, w * 0.86, h * 0.78
    c.rrect(sx, sy, sw, sh, 0.6, WHITE)
    c.rrect(x + w * 0.38, y + h * 0.05, w * 0.24, h * 0.016, h * 0.008, (120, 124, 132))
    c.ring(x + w / 2, y + h * 0.945, h * 0.03, 0.5, (120, 124, 132))
    return sx, sy, sw, sh


def guide_ground(c):
    c.fill(WHITE)
    c.circle(50, 40, 34, PALE)
    for x, y, r in ((14, 14, 1.6), (88, 18, 1.2), (90, 62, 2), (10, 60, 1.2)):
        c.circle(x, y, r, (255, 200, 200))


def nav_bar(c, sx, sy, sw):
    c.rrect(sx, sy, sw, 4, 0, RED)
    bars(c, sx + sw * 0.32, sy + 1.4, (sw * 0.36,), 1.2, 0, (255, 255, 255, 220))


def screen_rows(c, sx, top, sw, count, pitch, height):
    """The phone screen's list: each row's ground, then its index and top for what it holds."""
    for i in range(count):
        y = top + i * pitch
        c.rrect(sx + 2, y, sw - 4, height, 1, FAINT)
        yield i, y


def guide_phone(c):
    """A guide page's ground and its phone with the title bar; returns the screen under the bar."""
    guide_ground(c)
    sx, sy, sw, sh = phone(c, 20, 8, 30, 60)
    nav_bar(c, sx, sy, sw)
    return sx, sy, sw, sh


def shield(c, cx, cy, s, colour):
    c.poly([(cx - s * 0.45, cy - s * 0.38), (cx, cy - s * 0.52), (cx + s * 0.45, cy - s * 0.38),
            (cx + s * 0.42, cy + s * 0.05), (cx + s * 0.25, cy + s * 0.32), (cx, cy + s * 0.5),
            (cx - s * 0.25, cy + s * 0.32), (cx - s * 0.42, cy + s * 0.05)], colour)


def tick(c, cx, cy, s, width, colour):
    c.lines([(cx - s * 0.42, cy + s * 0.02), (cx - s * 0.12, cy + s * 0.3), (cx + s * 0.42, cy - s * 0.28)], width, colour)


def ticket(c, x, y, w, h, colour, notch_ground):
    c.rrect(x, y, w, h, h * 0.12, colour)
    c.circle(x + w * 0.68, y, h * 0.14, notch_ground)
    c.circle(x + w * 0.68, y + h, h * 0.14, notch_ground)
    for k in range(5):
        yy = y + h * (0.22 + k * 0.15)
        c.line(x + w * 0.68, yy, x + w * 0.68, yy + h * 0.07, 0.5, (255, 255, 255, 200))


@picture("homeGuideImage1", 340, 260)
def _guide_virtual(c):
    """Virtual goods from the order to the checked code."""
    sx, sy, sw, sh = guide_phone(c)
    for i, y in screen_rows(c, sx, sy + 6, sw, 3, 14, 11):
        ticket(c, sx + 3.5, y + 2, 9, 7, (255, 160, 90), FAINT)
        bars(c, sx + 15, y + 2.5, (sw * 0.4, sw * 0.25), 1.2, 1.6, GREY)
    # the flow: paid, code sent, checked
    ticket(c, 58, 14, 30, 16, (255, 130, 70), PALE)
    bars(c, 62, 19, (12, 8), 1.8, 2.2, (255, 255, 255, 230))
    for i, k in enumerate(((255, 170, 120), (255, 120, 90), RED)):
        cx = 60 + i * 13
        c.circle(cx, 48, 4.2, k)
        if i < 2:
            c.line(cx + 5.5, 48, cx + 7.5, 48, 0.8, GREY)
    c.rrect(57.8, 45, 4.4, 6, 0.5, WHITE)  # the order's receipt
    for dy in (-1.4, 0, 1.4):  # the code sent to the buyer
        c.line(71, 48 + dy, 75, 48 + dy, 0.6, WHITE)
    tick(c, 86, 48.5, 4.4, 1, WHITE)


@picture("homeGuideImage2", 340, 260)
def _guide_rights(c):
    """Rights orders handled wherever the merchant is."""
    sx, sy, sw, sh = guide_phone(c)
    for i, y in screen_rows(c, sx, sy + 6, sw, 4, 10.5, 8.5):
        c.rrect(sx + 3.5, y + 1.5, 5.5, 5.5, 0.8, LIGHT)
        bars(c, sx + 11, y + 2, (sw * 0.38, sw * 0.22), 1.1, 1.3, GREY)
        if i == 1:
            c.rrect(sx + sw - 9, y + 2.6, 5, 3, 1.5, RED)
    shield(c, 72, 32, 30, RED)
    shield(c, 72, 32, 24, (255, 120, 120))
    tick(c, 72, 32, 12, 2.2, WHITE)
    c.circle(86, 16, 5, WHITE)
    c.ring(86, 16, 5, 0.9, ROSE)
    c.lines([(86, 13.4), (86, 16), (88, 17.4)], 0.8, ROSE)


def bank_card(c, x, y, w, h, colour, stripe):
    c.rrect(x + 0.4, y + 0.8, w, h, h * 0.12, (0, 0, 0, 30))
    c.rrect(x, y, w, h, h * 0.12, colour)
    c.rrect(x, y + h * 0.22, w, h * 0.14, 0, stripe)
    c.rrect(x + w * 0.08, y + h * 0.5, w * 0.16, h * 0.22, h * 0.04, (250, 210, 110))
    bars(c, x + w * 0.36, y + h * 0.56, (w * 0.5,), h * 0.1, 0, (255, 255, 255, 180))


@picture("homeGuideImage3", 340, 260)
def _guide_cards(c):
    """Withdrawals to any of several bank cards, safely."""
    sx, sy, sw, sh = guide_phone(c)
    c.rrect(sx + 2, sy + 6, sw - 4, 14, 1, (255, 244, 240))
    bars(c, sx + 4, sy + 8.5, (sw * 0.3,), 1.2, 0, GREY)
    bars(c, sx + 4, sy + 12.5, (sw * 0.55,), 3, 0, RED)
    for i, y in screen_rows(c, sx, sy + 23, sw, 2, 8, 6.5):
        c.rrect(sx + 3.5, y + 1.5, 5.5, 3.5, 0.6, ((80, 130, 210), (80, 170, 120))[i])
        bars(c, sx + 11, y + 2.6, (sw * 0.4,), 1.2, 0, GREY)
    c.rrect(sx + 3, sy + sh - 9, sw - 6, 5, 2.5, RED)
    bars(c, sx + sw * 0.35, sy + sh - 7.1, (sw * 0.3,), 1.2, 0, WHITE)
    bank_card(c, 62, 12, 28, 17, (70, 120, 200), (40, 80, 150))
    bank_card(c, 58, 24, 28, 17, (60, 160, 110), (30, 120, 80))
    bank_card(c, 54, 36, 28, 17, (235, 90, 80), (190, 50, 50))
    c.circle(86, 52, 7.5, WHITE)
    c.ring(86, 52, 7.5, 1, ROSE)
    shield(c, 86, 52, 9, ROSE)
    tick(c, 86, 52, 4.5, 1, WHITE)


@picture("homeGuideImage4", 340, 260)
def _guide_brochure(c):
    """A brochure of the shop's goods, made to the merchant's taste."""
    sx, sy, sw, sh = guide_phone(c)
    c.rrect(sx, sy + 4, sw, 12, 0, (244, 236, 218))
    bars(c, sx + sw * 0.25, sy + 7.5, (sw * 0.5, sw * 0.3), 1.4, 1.6, (97, 114, 144))
    for i in range(2):
        for j in range(2):
            x, y = sx + 2 + j * (sw / 2 - 1), sy + 18 + i * 14
            photo(c, x, y, sw / 2 - 3, 8, (255, 230, 220), (255, 170, 150))
            bars(c, x, y + 9.5, (sw * 0.3,), 1, 0, GREY)
    # the pages of the brochure fanned out, a brush over them
    for k, (dx, a, col) in enumerate(((0, -8, (244, 236, 218)), (3, 0, (225, 245, 238)), (6, 8, WHITE))):
        cx, cy = 68 + dx, 34
        ang = math.radians(a)
        pts = [(-10, -16), (10, -16), (10, 16), (-10, 16)]
        poly = [(cx + x * math.cos(ang) - y * math.sin(ang), cy + x * math.sin(ang) + y * math.cos(ang)) for x, y in pts]
        c.poly([(p[0] + 0.5, p[1] + 0.8) for p in poly], (0, 0, 0, 25))
        c.poly(poly, col)
    c.rrect(65, 20, 18, 6, 0.5, RED)
    photo(c, 65, 28, 18, 10, (255, 230, 220), (255, 170, 150), (255, 210, 90))
    bars(c, 65, 41, (14, 10, 12), 1.3, 1.6, LIGHT)
    c.line(84, 44, 95, 22, 2.2, (120, 90, 60))
    c.poly([(83, 42.5), (86.5, 44.3), (83.5, 49), (81.5, 47.8)], (255, 200, 80))


def qr(c, x, y, s, colour):
    """A QR code's look: three finder squares and a fixed scatter of modules."""
    m = s / 21
    for fx, fy in ((0, 0), (14, 0), (0, 14)):
        c.rrect(x + fx * m, y + fy * m, 7 * m, 7 * m, 0, colour)
        c.rrect(x + (fx + 1) * m, y + (fy + 1) * m, 5 * m, 5 * m, 0, WHITE)
        c.rrect(x + (fx + 2) * m, y + (fy + 2) * m, 3 * m, 3 * m, 0, colour)
    seed = 7
    for j in range(21):
        for i in range(21):
            if (i < 8 and j < 8) or (i > 12 and j < 8) or (i < 8 and j > 12):
                continue
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            if seed >> 16 & 1:
                c.rrect(x + i * m, y + j * m, m, m, 0, colour)


@picture("homeGuideImage5", 340, 260)
def _guide_qr(c):
    """QR codes for every goods item and for the shop."""
    sx, sy, sw, sh = guide_phone(c)
    photo(c, sx + 2, sy + 6, sw - 4, 12, (255, 230, 220), (255, 170, 150), (255, 210, 90))
    bars(c, sx + 2, sy + 20, (sw * 0.6, sw * 0.35), 1.2, 1.5, GREY)
    qr(c, sx + sw / 2 - 9, sy + 27, 18, INK)
    bars(c, sx + sw * 0.25, sy + 48, (sw * 0.5,), 1.2, 0, LIGHT)
    # the shop and a goods bag, each with its code
    c.rrect(57, 10, 22, 13, 0.5, (255, 250, 246))
    c.rrect_stroke(57, 10, 22, 13, 0.5, 0.5, (255, 190, 190))
    c.poly([(55, 10), (58, 4), (78, 4), (81, 10)], RED)
    for k in range(4):
        c.pie(58.25 + k * 6.5, 10, 3.25, 0, 180, RED if k % 2 else (255, 130, 130))
    c.rrect(65, 15, 6, 8, 0.5, ROSE)
    c.rrect(72.5, 15, 5, 5, 0.3, WHITE)
    qr(c, 73, 15.5, 4, INK)
    c.rrect(58, 28, 32, 32, 3, WHITE)
    c.rrect_stroke(58, 28, 32, 32, 3, 0.6, LIGHT)
    qr(c, 62, 32, 24, (50, 50, 50))
    c.rrect(84, 12, 11, 12, 1.5, (255, 170, 60))
    c.arc(89.5, 12, 3, 180, 360, 0.9, (200, 120, 30))
    c.rrect(86.5, 16, 6, 6, 0.3, WHITE)
    qr(c, 87, 16.5, 5, INK)


# ---- the voucher row's date strip: 300 x 40 points under the dates and the state --------------
# Unused: a light strip the grey words read on, its top edge torn like a coupon's stub over the
# voucher's own colour. Used: the same strip darkened, the white words over it. The state's words
# are the cell's own label, so the strip carries none.

STRIP_H = 13.333


def _stub(c, ground):
    # The notches stay within the strip's top 3 points, above the start date's words.
    r = 0.5
    c.rrect(0, r, 100, STRIP_H - r + 1, 0, ground)
    x = r
    while x < 100:
        c.circle(x, r, r, None, erase=True)
        x += r * 3


@picture("unusedump", 600, 80)
def _unused_strip(c):
    _stub(c, (255, 255, 255, 235))


@picture("usedump", 600, 80)
def _used_strip(c):
    _stub(c, (120, 120, 120, 70))


# ---- the goods page templates' previews: 140 x 170 points, the frame their cell gives them -----

ORANGE = (255, 150, 40)
PHOTO = ((255, 228, 216), (255, 168, 146), (255, 206, 96))


def page(c):
    """The page's sheet with a soft rim on the screen's own ground; returns its bottom."""
    bottom = c.gh - 2
    c.rrect(4, 2, 92, bottom - 2, 3, WHITE)
    c.rrect_stroke(4, 2, 92, bottom - 2, 3, 0.5, LIGHT)
    return bottom


@picture("template_product_common", 280, 340)
def _ordinary_page(c):
    """The ordinary page: a square photo, title and price, the goods' facts, tabs, then details."""
    bottom = page(c)
    photo(c, 4, 2, 92, 54, *PHOTO)
    for k in range(4):
        c.circle(44 + k * 4, 52, 0.9, WHITE if k == 0 else (255, 255, 255, 140))
    bars(c, 9, 60, (70, 46), 2.4, 2.2, INK)
    bars(c, 9, 70.5, (22,), 3.6, 0, RED)
    bars(c, 35, 71.5, (12,), 1.8, 0, LIGHT)
    c.rrect(4, 77, 92, 1.5, 0, FAINT)
    for i in range(2):
        y = 81 + i * 6
        bars(c, 9, y, (16,), 1.8, 0, GREY)
        bars(c, 30, y, (38,), 1.8, 0, LIGHT)
        c.lines([(89, y - 0.6), (90.4, y + 0.9), (89, y + 2.4)], 0.5, GREY)
    c.rrect(4, 92, 92, 1.5, 0, FAINT)
    for i in range(2):
        bars(c, 16 + i * 46, 96, (22,), 2, 0, RED if i == 0 else GREY)
    c.line(16, 100, 38, 100, 0.7, RED)
    bars(c, 9, 103, (82, 76, 80), 1.6, 1.8, LIGHT)
    c.rrect(4, bottom - 10, 92, 10, 0, WHITE)
    c.line(4, bottom - 10, 96, bottom - 10, 0.4, LIGHT)
    for x in (10, 21):
        c.ring(x, bottom - 5.6, 1.8, 0.5, GREY)
        bars(c, x - 3, bottom - 2.8, (6,), 0.9, 0, LIGHT)
    c.rrect(32, bottom - 8.5, 30, 7, 0, ORANGE)
    c.rrect(62, bottom - 8.5, 32, 7, 0, RED)
    bars(c, 39, bottom - 5.8, (16,), 1.5, 0, WHITE)
    bars(c, 70, bottom - 5.8, (16,), 1.5, 0, WHITE)


@picture("template_product_concise_fluent", 280, 340)
def _concise_page(c):
    """The concise page: the photo edge to edge with the name over it, the detail photos flowing
    on without tabs or rows, one round buy button floating over them."""
    bottom = page(c)
    photo(c, 4, 2, 92, 66, *PHOTO)
    c.rrect(4, 52, 92, 16, 0, (0, 0, 0, 90))
    bars(c, 9, 55.5, (56,), 2.4, 0, WHITE)
    bars(c, 9, 61.5, (20,), 3.2, 0, (255, 220, 90))
    for i, (h, k) in enumerate(((22, ((230, 240, 250), (150, 185, 225), (255, 255, 255))),
                               (20, ((236, 246, 230), (150, 205, 140), (255, 230, 120))))):
        y = 71 + i * 25
        photo(c, 8, y, 84, h, *k)
    bars(c, 8, 94.2, (60,), 1.2, 0, LIGHT)
    c.circle(86, bottom - 9, 6.4, (0, 0, 0, 40))
    c.circle(86, bottom - 9.6, 6.4, RED)
    c.rrect(83, bottom - 10.4, 6, 4.6, 0.8, WHITE)
    c.arc(86, bottom - 10.4, 1.7, 180, 360, 0.6, WHITE)


# ---- the about page's mark and the certification prompt's licence sample ----------------------

@picture("about_us", 640, 480)
def _about_mark(c):
    """The merchant app's mark: a shop bag on the brand's red tile, on a pale disc over the page's
    own grey; the page fits it into the width of the screen, its top fifth under the bar."""
    c.circle(50, 44, 24, PALE)
    for x, y, r, k in ((20, 26, 2.2, (255, 200, 200)), (80, 22, 1.6, (255, 214, 214)), (84, 60, 2.6, (255, 206, 206)),
                       (16, 62, 1.4, (255, 214, 214)), (28, 68, 1, (255, 214, 214))):
        c.circle(x, y, r, k)
    c.rrect(36.4, 31.2, 27, 27, 6.5, (0, 0, 0, 25))
    c.rrect(36, 30, 28, 28, 6.5, RED)
    c.rrect(36, 30, 28, 14, 6.5, (255, 110, 110))
    c.rrect(36, 39, 28, 5, 0, (255, 110, 110))
    c.rrect(42.5, 40.5, 15, 12.5, 1.8, WHITE)
    c.arc(50, 40.5, 3.7, 180, 360, 1.5, WHITE)
    c.arc(50, 45.8, 3, 20, 160, 1.2, RED)


SEAL = (222, 50, 40)


@picture("comBusiness", 400, 260)
def _licence_sample(c):
    """A business licence's copy as the sample of what to photograph: a framed sheet, its title,
    the entries, the code in the corner and the red seal."""
    c.rrect(1, 1, 98, 63, 1.5, (250, 246, 232))
    c.rrect_stroke(3, 3, 94, 59, 1, 1.4, (200, 150, 80))
    c.rrect_stroke(4.6, 4.6, 90.8, 55.8, 0.6, 0.4, (200, 150, 80))
    bars(c, 36, 8, (28,), 3.2, 0, (180, 60, 40))
    bars(c, 42, 13, (16,), 1.4, 0, (200, 150, 80))
    for i in range(6):
        y = 20 + i * 5.6
        bars(c, 10, y, (9,), 1.6, 0, (150, 120, 90))
        bars(c, 22, y, ((34, 28, 40, 22, 36, 30)[i],), 1.6, 0, (110, 110, 110))
    qr(c, 80, 8, 11, (60, 60, 60))
    c.ring(80, 47, 8.5, 1.2, SEAL)
    c.ring(80, 47, 6.8, 0.4, SEAL)
    for k in range(5):
        a = math.radians(-90 + k * 72)
        b = math.radians(-90 + k * 72 + 36)
        c.poly([(80 + 3.2 * math.cos(a), 47 + 3.2 * math.sin(a)), (80 + 1.3 * math.cos(b), 47 + 1.3 * math.sin(b)),
                (80, 47)], SEAL)
        c.poly([(80 + 1.3 * math.cos(b), 47 + 1.3 * math.sin(b)), (80 + 3.2 * math.cos(a + math.radians(72)),
                47 + 3.2 * math.sin(a + math.radians(72))), (80, 47)], SEAL)
    c.arc(80, 47, 5.4, 200, 340, 0.8, SEAL)
    bars(c, 60, 56, (26,), 1.4, 0, (150, 120, 90))


# ---- the certification prompt's samples of each document: 200 x 130 points ---------------------
# The document alone (its front, or an identity card's back), or a person holding it up beside
# their face, which is what the merchant is asked to photograph.

SKIN_TONE = (240, 200, 170)
HAIR = (60, 50, 50)
COAT = (90, 110, 150)
DOC_INK = (110, 110, 120)


def portrait(c, x, y, w, h, ground):
    c.rrect(x, y, w, h, w * 0.06, ground)
    c.circle(x + w / 2, y + h * 0.4, w * 0.22, (150, 150, 160))
    c.pie(x + w / 2, y + h, w * 0.4, 180, 360, (150, 150, 160))


def id_card_front(c, x, y, w, h, tint, header=None):
    """A card document's face: its lines of entries on the left, the holder's photo on the right."""
    c.rrect(x + w * 0.01, y + h * 0.03, w, h, h * 0.08, (0, 0, 0, 30))
    c.rrect(x, y, w, h, h * 0.08, tint)
    top = y + h * 0.12
    if header:
        c.rrect(x, y, w, h * 0.2, h * 0.08, header)
        c.rrect(x, y + h * 0.1, w, h * 0.1, 0, header)
        bars(c, x + w * 0.3, y + h * 0.07, (w * 0.4,), h * 0.06, 0, (255, 255, 255, 220))
        top = y + h * 0.3
    rows = 4 if header else 5
    step = (y + h * 0.82 - top) / rows
    for i in range(rows):
        bars(c, x + w * 0.07, top + i * step, (w * 0.1,), h * 0.045, 0, (150, 150, 160))
        bars(c, x + w * 0.2, top + i * step, (w * (0.36, 0.28, 0.4, 0.32, 0.22)[i],), h * 0.045, 0, DOC_INK)
    portrait(c, x + w * 0.66, top - h * 0.02, w * 0.27, h * 0.56, (255, 255, 255, 200))
    bars(c, x + w * 0.07, y + h * 0.84, (w * 0.62,), h * 0.06, 0, (90, 90, 100))


def id_card_back(c, x, y, w, h, tint):
    """An identity card's back: the issuer's round emblem, its title, the authority and validity."""
    c.rrect(x + w * 0.01, y + h * 0.03, w, h, h * 0.08, (0, 0, 0, 30))
    c.rrect(x, y, w, h, h * 0.08, tint)
    ex, ey, r = x + w * 0.18, y + h * 0.32, h * 0.2
    c.circle(ex, ey, r, (215, 50, 45))
    c.ring(ex, ey, r * 0.8, r * 0.08, (250, 210, 90))
    for k in range(5):
        a, b = math.radians(-90 + k * 72), math.radians(-90 + k * 72 + 36)
        c.poly([(ex + r * 0.45 * math.cos(a), ey + r * 0.45 * math.sin(a)), (ex + r * 0.18 * math.cos(b), ey + r * 0.18 * math.sin(b)),
                (ex + r * 0.45 * math.cos(a + math.radians(72)), ey + r * 0.45 * math.sin(a + math.radians(72))), (ex, ey)],
               (250, 210, 90))
    bars(c, x + w * 0.36, y + h * 0.2, (w * 0.5,), h * 0.09, 0, (60, 60, 70))
    bars(c, x + w * 0.46, y + h * 0.36, (w * 0.3,), h * 0.07, 0, (60, 60, 70))
    for i in range(2):
        yy = y + h * (0.66 + i * 0.14)
        bars(c, x + w * 0.16, yy, (w * 0.16,), h * 0.05, 0, (150, 150, 160))
        bars(c, x + w * 0.36, yy, (w * (0.34, 0.44)[i],), h * 0.05, 0, DOC_INK)


def passport_page(c, x, y, w, h):
    """A passport opened at its identity page: the cover's edge, the photo, the entries and the
    machine-readable lines at the foot."""
    c.rrect(x + w * 0.01, y + h * 0.03, w, h, h * 0.05, (0, 0, 0, 30))
    c.rrect(x - w * 0.02, y - h * 0.03, w * 1.04, h * 1.06, h * 0.06, (120, 30, 45))
    c.rrect(x, y, w, h, h * 0.04, (240, 232, 246))
    for k in range(4):
        c.arc(x + w * 0.66, y + h * 0.56, h * (0.08 + k * 0.06), 200, 340, h * 0.012, (224, 212, 238))
    portrait(c, x + w * 0.06, y + h * 0.12, w * 0.26, h * 0.5, (215, 205, 230))
    for i in range(4):
        yy = y + h * (0.14 + i * 0.13)
        bars(c, x + w * 0.38, yy, (w * 0.12,), h * 0.04, 0, (160, 150, 175))
        bars(c, x + w * 0.52, yy, (w * (0.3, 0.22, 0.36, 0.26)[i],), h * 0.04, 0, DOC_INK)
    for i in range(2):
        yy = y + h * (0.74 + i * 0.11)
        n = 22
        for k in range(n):
            col = (70, 70, 80) if (k * 7 + i * 3) % 5 else (200, 190, 210)
            c.rrect(x + w * 0.05 + k * w * 0.04, yy, w * 0.028, h * 0.06, 0, col)


def holding(c, ground, document):
    """A person facing the camera, the document held up beside the face."""
    c.fill(ground)
    c.pie(40, 66, 28, 180, 360, COAT)
    c.rrect(32, 34, 16, 12, 3, SKIN_TONE)
    c.ellipse(40, 26, 11, 13, SKIN_TONE)
    c.pie(40, 22, 11.6, 180, 360, HAIR)
    c.ellipse(40, 16.5, 11, 5, HAIR)
    for ex in (36, 44):
        c.circle(ex, 27, 1.1, (60, 50, 50))
    c.arc(40, 30, 3, 30, 150, 0.8, (200, 120, 110))
    c.lines([(62, 66), (66, 52), (64, 44)], 7, COAT)
    document()
    c.ellipse(63.5, 42, 3.6, 4.6, SKIN_TONE)
    c.rrect(60, 36, 2.4, 7, 1.2, SKIN_TONE)


CARD_TINTS = {"1": (200, 225, 245), "3": (215, 240, 215), "4": (245, 225, 200), "5": (250, 215, 220)}
PERMITS = {"6": ((215, 235, 245), (40, 110, 170)), "7": ((240, 230, 200), (170, 110, 40))}
HELD_GROUND = (236, 240, 245)


def _card_samples():
    for kind, tint in CARD_TINTS.items():
        picture("idCard%s" % kind, 400, 260)(
            lambda c, t=tint: holding(c, HELD_GROUND, lambda: id_card_front(c, 56, 20, 34, 21, t)))
        picture("idCard%s_1" % kind, 400, 260)(
            lambda c, t=tint: (c.fill(WHITE), id_card_front(c, 12, 7, 76, 48, t)))
    for kind, (tint, header) in PERMITS.items():
        picture("idCard%s" % kind, 400, 260)(
            lambda c, t=tint, hd=header: holding(c, HELD_GROUND, lambda: id_card_front(c, 56, 20, 34, 21, t, hd)))
        picture("idCard%s_1" % kind, 400, 260)(
            lambda c, t=tint, hd=header: (c.fill(WHITE), id_card_front(c, 12, 7, 76, 48, t, hd)))


_card_samples()


@picture("idCard1_2", 400, 260)
def _identity_back(c):
    c.fill(WHITE)
    id_card_back(c, 12, 7, 76, 48, CARD_TINTS["1"])


@picture("idCard2", 400, 260)
def _holding_passport(c):
    holding(c, HELD_GROUND, lambda: passport_page(c, 56, 20, 34, 24))


@picture("idCard2_1", 400, 260)
def _passport(c):
    c.fill(WHITE)
    passport_page(c, 12, 8, 76, 48)


# ---- the empty list's mark: 125 x 125 points over the screen's ground, its words below --------

BOX_LINE = (190, 190, 196)
BOX_FILL = (236, 237, 240)
BOX_SIDE = (224, 225, 230)


def empty_box(c, cx, top, s):
    """An open carton with nothing in it, its flaps folded out."""
    w, h = s, s * 0.55
    x, y = cx - w / 2, top + s * 0.25
    c.ellipse(cx, y + h + s * 0.04, w * 0.62, s * 0.06, (0, 0, 0, 14))
    c.poly([(x, y), (cx, y + s * 0.12), (x + w, y), (cx, y - s * 0.12)], BOX_SIDE)  # the dark inside
    c.poly([(x, y), (cx, y + s * 0.12), (cx, y + s * 0.12 + h), (x, y + h)], BOX_FILL)
    c.poly([(x + w, y), (cx, y + s * 0.12), (cx, y + s * 0.12 + h), (x + w, y + h)], (246, 246, 248))
    c.poly([(x, y), (x - s * 0.16, y + s * 0.16), (cx - s * 0.16, y + s * 0.28), (cx, y + s * 0.12)], (248, 248, 250))
    c.poly([(x + w, y), (x + w + s * 0.16, y + s * 0.16), (cx + s * 0.16, y + s * 0.28), (cx, y + s * 0.12)], (248, 248, 250))
    c.lines([(x, y), (x, y + h), (cx, y + s * 0.12 + h), (x + w, y + h), (x + w, y)], s * 0.025, BOX_LINE)
    c.line(cx, y + s * 0.12, cx, y + s * 0.12 + h, s * 0.025, BOX_LINE)
    c.lines([(x, y), (x - s * 0.16, y + s * 0.16), (cx - s * 0.16, y + s * 0.28), (cx, y + s * 0.12)], s * 0.025, BOX_LINE)
    c.lines([(x + w, y), (x + w + s * 0.16, y + s * 0.16), (cx + s * 0.16, y + s * 0.28), (cx, y + s * 0.12)], s * 0.025, BOX_LINE)
    c.lines([(x, y), (cx, y - s * 0.12), (x + w, y)], s * 0.025, BOX_LINE)


@picture("empty_list_new", 250, 250)
def _empty_list(c):
    empty_box(c, 50, 34, 50)
    for x, y, r in ((24, 42, 1.6), (78, 36, 2.2), (82, 58, 1.2), (18, 64, 1.0)):
        c.circle(x, y, r, (214, 216, 222))
    c.lines([(70, 26), (70, 32)], 1.2, (214, 216, 222))
    c.lines([(67, 29), (73, 29)], 1.2, (214, 216, 222))


@picture("empty_arrow_new", 250, 250)
def _empty_arrow(c):
    """The same empty carton, an arrow rising from it toward the control above that fills it."""
    empty_box(c, 50, 40, 42)
    c.lines([(50, 52), (50, 8)], 2.2, (200, 200, 206))
    c.lines([(42, 16), (50, 8), (58, 16)], 2.2, (200, 200, 206))
