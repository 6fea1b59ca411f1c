"""The chat's emoticons "1@2x.png" ... "105@2x.png": faces whose eyes, mouth and marks follow each
code's meaning, and the things (a watermelon, a rose, a thumb) the other codes name."""
import math

SKIN = (255, 204, 51)
RIM = (222, 150, 20)
INK = (92, 56, 20)
WHITE = (255, 255, 255)
RED = (236, 64, 64)
PINK = (255, 120, 140)
BLUE = (80, 170, 240)
HAND = (252, 190, 80)
HAND_RIM = (190, 120, 30)
LX, RX, EY = 34, 66, 42  # the eyes' centres


def heart(c, cx, cy, s, colour):
    c.circle(cx - s * 0.25, cy - s * 0.12, s * 0.27, colour)
    c.circle(cx + s * 0.25, cy - s * 0.12, s * 0.27, colour)
    c.poly([(cx - s * 0.5, cy - s * 0.05), (cx + s * 0.5, cy - s * 0.05), (cx, cy + s * 0.5)], colour)


def drop(c, cx, cy, s, colour):
    c.circle(cx, cy + s * 0.2, s * 0.3, colour)
    c.poly([(cx - s * 0.27, cy + s * 0.08), (cx, cy - s * 0.45), (cx + s * 0.27, cy + s * 0.08)], colour)


def head(c, skin=SKIN, rim=RIM):
    c.circle(50, 50, 47, rim)
    c.circle(50, 50, 43, skin)


# ---- eyes ------------------------------------------------------------------------------

def eyes(c, kind):
    if kind == "shades":
        _shades(c)
        return
    for side, x in ((-1, LX), (1, RX)):
        k = kind
        if kind == "wink":
            k = "dot" if side < 0 else "happy"
        if kind == "look_left":
            k = "side-"
        if kind == "look_right":
            k = "side+"
        if k == "dot":
            c.ellipse(x, EY, 5.5, 7.5, INK)
        elif k == "small":
            c.circle(x, EY, 4, INK)
        elif k == "happy":
            c.arc(x, EY + 4, 8, 200, 340, 5, INK)
        elif k == "closed":
            c.arc(x, EY - 4, 8, 20, 160, 5, INK)
        elif k == "line":
            c.line(x - 8, EY, x + 8, EY, 5, INK)
        elif k == "x":
            c.line(x - 6, EY - 6, x + 6, EY + 6, 4.5, INK)
            c.line(x - 6, EY + 6, x + 6, EY - 6, 4.5, INK)
        elif k in ("wide", "roll", "side-", "side+", "cross"):
            c.circle(x, EY, 11, WHITE)
            c.ring(x, EY, 11, 2.5, INK)
            px, py = {"wide": (0, 0), "roll": (0, -6), "side-": (-5, 0), "side+": (5, 0),
                      "cross": (-side * 5, 2)}[k]
            c.circle(x + px, EY + py, 5, INK)
        elif k == "heart":
            heart(c, x, EY, 20, RED)
        elif k == "star":
            pts = []
            for i in range(10):
                a = math.radians(-90 + 36 * i)
                r = 10 if i % 2 == 0 else 4.5
                pts.append((x + r * math.cos(a), EY + r * math.sin(a)))
            c.poly(pts, (255, 140, 0))
        elif k == "spiral":
            c.ring(x, EY, 9, 3, INK)
            c.ring(x + 1, EY, 4, 3, INK)
        elif k == "sly":
            c.arc(x, EY - 2, 8, 20, 160, 5, INK)
            c.line(x - 9, EY - 6, x + 9, EY - 6, 4, INK)
        elif k == "half":
            c.line(x - 9, EY - 2, x + 9, EY - 2, 4, INK)
            c.pie(x, EY - 2, 7, 0, 180, INK)
        elif k == "teary":
            c.ellipse(x, EY, 6.5, 8, INK)
            c.circle(x + 2, EY - 3, 2.5, WHITE)
            c.circle(x - 2, EY + 3, 1.5, WHITE)


def brows(c, kind):
    if kind == "angry":
        c.line(LX - 10, EY - 16, LX + 8, EY - 9, 5, INK)
        c.line(RX + 10, EY - 16, RX - 8, EY - 9, 5, INK)
    elif kind == "sad":
        c.line(LX - 10, EY - 10, LX + 8, EY - 17, 5, INK)
        c.line(RX + 10, EY - 10, RX - 8, EY - 17, 5, INK)
    elif kind == "up":
        c.arc(LX, EY - 8, 10, 220, 320, 4.5, INK)
        c.arc(RX, EY - 8, 10, 220, 320, 4.5, INK)
    elif kind == "one":
        c.line(LX - 10, EY - 14, LX + 8, EY - 14, 4.5, INK)
        c.arc(RX, EY - 8, 10, 220, 320, 4.5, INK)


def _shades(c):
    c.rrect(20, EY - 9, 28, 16, 7, INK)
    c.rrect(52, EY - 9, 28, 16, 7, INK)
    c.line(14, EY - 6, 86, EY - 6, 4, INK)
    c.line(26, EY - 4, 34, EY - 4, 2.5, (150, 150, 160))


# ---- mouths ----------------------------------------------------------------------------

def mouth(c, kind):
    if kind == "smile":
        c.arc(50, 58, 16, 25, 155, 5, INK)
    elif kind == "big":
        c.pie(50, 60, 20, 0, 180, INK)
        c.pie(50, 60, 14, 20, 160, (230, 90, 90))
    elif kind == "grin":
        c.pie(50, 60, 22, 0, 180, INK)
        c.rrect(32, 61, 36, 7, 2, WHITE)
    elif kind == "teeth":
        c.rrect(30, 62, 40, 16, 6, INK)
        c.rrect(33, 65, 34, 10, 3, WHITE)
        c.line(50, 65, 50, 75, 2.5, INK)
    elif kind == "frown":
        c.arc(50, 82, 16, 210, 330, 5, INK)
    elif kind == "flat":
        c.line(38, 70, 62, 70, 5, INK)
    elif kind == "o":
        c.ellipse(50, 70, 7, 9, INK)
    elif kind == "bigo":
        c.ellipse(50, 70, 12, 15, INK)
        c.ellipse(50, 76, 7, 6, (230, 90, 90))
    elif kind == "wavy":
        c.lines([(34, 72), (40, 66), (46, 72), (52, 66), (58, 72), (64, 66)], 4.5, INK)
    elif kind == "tongue":
        c.arc(50, 58, 16, 25, 155, 5, INK)
        c.rrect(44, 70, 14, 16, 7, (240, 90, 110))
    elif kind == "kiss":
        c.arc(48, 64, 5, 270, 450, 4.5, INK)
        c.arc(48, 74, 5, 270, 450, 4.5, INK)
    elif kind == "zip":
        c.line(32, 68, 68, 68, 5, INK)
        for x in (38, 46, 54, 62):
            c.line(x, 63, x, 73, 3, INK)
    elif kind == "smirk":
        c.arc(60, 58, 14, 40, 140, 5, INK)
    elif kind == "pout":
        c.arc(50, 80, 10, 220, 320, 5, INK)
    elif kind == "sob":
        c.ellipse(50, 72, 16, 10, INK)
        c.ellipse(50, 76, 10, 5, (230, 90, 90))
    elif kind == "small":
        c.line(44, 70, 56, 70, 4.5, INK)
    elif kind == "shout":
        c.poly([(34, 62), (66, 62), (58, 82), (42, 82)], INK)
        c.rrect(36, 63, 28, 5, 2, WHITE)
    elif kind == "yawn":
        c.ellipse(50, 72, 11, 14, INK)


def face(eye="dot", mouth_kind="smile", brow=None, extras=(), skin=SKIN, rim=RIM):
    def draw(c):
        head(c, skin, rim)
        for extra in extras:
            if extra.startswith("under:"):
                EXTRAS[extra[6:]](c)
        eyes(c, eye)
        brows(c, brow)
        mouth(c, mouth_kind)
        for extra in extras:
            if not extra.startswith("under:"):
                EXTRAS[extra](c)
    return draw


# ---- marks around a face -------------------------------------------------------------------

def _tears(c):
    c.rrect(LX - 5, EY + 6, 10, 40, 5, BLUE)
    c.rrect(RX - 5, EY + 6, 10, 40, 5, BLUE)


def _tear(c):
    drop(c, LX - 4, EY + 16, 12, BLUE)


def _sweat(c):
    drop(c, 80, 28, 18, BLUE)


def _cold_sweat(c):
    for x in (38, 50, 62):
        c.line(x, 14, x, 26, 4, (90, 110, 200))


def _blush(c):
    c.ellipse(24, 58, 8, 5, (255, 130, 130))
    c.ellipse(76, 58, 8, 5, (255, 130, 130))


def _zzz(c):
    for x, y, s in ((74, 24, 10), (86, 10, 7)):
        c.lines([(x - s, y - s), (x + s, y - s), (x - s, y + s), (x + s, y + s)], 3.5, (60, 90, 200))


def _question(c):
    c.arc(82, 16, 9, 180, 400, 5, (60, 90, 200))
    c.line(84, 25, 82, 30, 5, (60, 90, 200))
    c.circle(82, 38, 3, (60, 90, 200))


def _anger(c):
    for a in (0, 90, 180, 270):
        x, y = 80 + 8 * math.cos(math.radians(a + 45)), 20 + 8 * math.sin(math.radians(a + 45))
        c.arc(x, y, 6, a + 180, a + 270, 4, RED)


def _bandage(c):
    c.rrect(56, 16, 30, 10, 4, (240, 220, 200))
    c.line(66, 17, 66, 25, 2, (200, 170, 150))
    c.line(76, 17, 76, 25, 2, (200, 170, 150))


def _hand_low(c):
    c.ellipse(64, 80, 18, 12, HAND)
    for x in (52, 60, 68, 76):
        c.line(x, 72, x, 80, 4, HAND_RIM)


def _shush(c):
    c.rrect(46, 50, 9, 36, 4.5, HAND)
    c.ellipse(50, 88, 14, 10, HAND)


def _wave(c):
    c.ellipse(84, 70, 12, 14, HAND)
    for a in (-60, -35, -10):
        x, y = 84 + 18 * math.cos(math.radians(a - 40)), 70 + 18 * math.sin(math.radians(a - 40))
        c.line(84, 70, x, y, 6, HAND)
    c.arc(84, 70, 26, -110, -70, 3, INK)


def _hammer(c):
    c.line(70, 30, 90, 6, 6, (140, 90, 40))
    c.rrect(78, 0, 22, 12, 3, (120, 120, 120))


def _finger_nose(c):
    c.rrect(46, 46, 9, 24, 4.5, HAND)
    c.ellipse(50, 78, 14, 10, HAND)


def _clap(c):
    c.ellipse(16, 78, 10, 14, HAND)
    c.ellipse(84, 78, 10, 14, HAND)
    for x in (4, 96):
        c.line(x, 62, x, 56, 3, (255, 150, 0))


def _drool(c):
    drop(c, 62, 84, 12, BLUE)


def _dizzy(c):
    c.arc(50, 12, 12, 160, 380, 3.5, (255, 150, 0))


def _black_cloud(c):
    c.circle(38, 10, 9, (100, 100, 110))
    c.circle(52, 8, 11, (100, 100, 110))
    c.circle(64, 12, 8, (100, 100, 110))


def _motion(c):
    for y in (30, 50, 70):
        c.line(2, y, 6, y, 3, INK)
        c.line(94, y, 98, y, 3, INK)


def _jump(c):
    c.arc(50, 104, 34, 230, 310, 3, INK)
    c.line(14, 94, 24, 84, 3, INK)
    c.line(86, 94, 76, 84, 3, INK)


def _rope(c):
    c.arc(50, 50, 49, 200, 340, 3, (150, 80, 40))


def _sparkle(c):
    for x, y in ((10, 12), (90, 14)):
        c.line(x - 7, y, x + 7, y, 3, (255, 150, 0))
        c.line(x, y - 7, x, y + 7, 3, (255, 150, 0))


def _notes(c):
    c.circle(84, 30, 5, (60, 90, 200))
    c.line(88, 30, 88, 8, 3, (60, 90, 200))
    c.line(88, 8, 96, 12, 3, (60, 90, 200))


def _heart_fly(c):
    heart(c, 84, 22, 20, RED)


def _circle_arrow(c):
    c.arc(50, 50, 48, 200, 320, 3.5, (60, 90, 200))
    c.poly([(90, 18), (86, 30), (96, 26)], (60, 90, 200))


def _bow(c):
    c.line(6, 96, 94, 96, 4, (150, 110, 60))


def _turn(c):
    c.arc(50, 50, 48, 120, 240, 3.5, (60, 90, 200))


def _steam(c):
    c.arc(14, 16, 6, 90, 270, 3.5, (200, 200, 200))
    c.arc(86, 16, 6, -90, 90, 3.5, (200, 200, 200))


def _pig_nose(c):
    c.ellipse(50, 60, 14, 10, (240, 140, 160))
    c.circle(45, 60, 2.5, INK)
    c.circle(55, 60, 2.5, INK)


EXTRAS = {
    "tears": _tears, "tear": _tear, "sweat": _sweat, "cold_sweat": _cold_sweat, "blush": _blush, "zzz": _zzz,
    "question": _question, "anger": _anger, "bandage": _bandage, "hand": _hand_low, "shush": _shush, "wave": _wave,
    "hammer": _hammer, "nose": _finger_nose, "clap": _clap, "drool": _drool, "dizzy": _dizzy, "cloud": _black_cloud,
    "motion": _motion, "jump": _jump, "rope": _rope, "sparkle": _sparkle, "notes": _notes, "heart": _heart_fly,
    "circle": _circle_arrow, "bow": _bow, "turn": _turn, "steam": _steam, "pig_nose": _pig_nose,
}


# ---- things --------------------------------------------------------------------------

def cleaver(c):
    c.poly([(16, 24), (70, 24), (70, 64), (22, 64)], (180, 190, 200))
    c.line(16, 24, 70, 24, 3, (120, 130, 140))
    c.circle(26, 34, 4, WHITE)
    c.rrect(70, 36, 26, 14, 5, (130, 80, 40))


def watermelon(c):
    c.pie(50, 36, 44, 0, 180, (60, 160, 60))
    c.pie(50, 36, 38, 0, 180, (240, 70, 80))
    for x, y in ((36, 48), (50, 58), (64, 48), (44, 66), (58, 66)):
        c.ellipse(x, y, 2.5, 4, INK)


def beer(c):
    c.rrect(20, 22, 46, 70, 6, (250, 180, 30))
    c.circle(28, 22, 10, WHITE)
    c.circle(44, 18, 12, WHITE)
    c.circle(60, 22, 10, WHITE)
    c.ring(72, 56, 14, 7, (220, 150, 20))
    for x in (32, 44, 54):
        c.line(x, 40, x, 82, 3, (255, 220, 120))


def basketball(c):
    c.circle(50, 50, 44, (240, 130, 40))
    c.line(50, 6, 50, 94, 3.5, INK)
    c.line(6, 50, 94, 50, 3.5, INK)
    c.arc(6, 50, 30, -70, 70, 3.5, INK)
    c.arc(94, 50, 30, 110, 250, 3.5, INK)


def paddle(c):
    c.circle(42, 42, 32, (220, 50, 50))
    c.rrect(58, 62, 14, 34, 6, (150, 90, 40))
    c.circle(82, 24, 10, WHITE)
    c.ring(82, 24, 10, 2, (200, 200, 200))


def coffee(c):
    c.rrect(18, 36, 50, 48, 10, WHITE)
    c.rrect_stroke(18, 36, 50, 48, 10, 4, (150, 100, 60))
    c.ellipse(43, 40, 23, 6, (120, 70, 30))
    c.ring(74, 58, 10, 5, (150, 100, 60))
    c.ellipse(43, 90, 38, 5, (200, 200, 200))
    c.arc(36, 20, 6, 90, 270, 3, (180, 180, 180))
    c.arc(50, 20, 6, -90, 90, 3, (180, 180, 180))


def rice(c):
    c.pie(50, 50, 42, 0, 180, (80, 140, 220))
    c.ellipse(50, 50, 42, 8, (220, 230, 250))
    c.circle(36, 42, 14, WHITE)
    c.circle(52, 38, 16, WHITE)
    c.circle(66, 44, 12, WHITE)
    c.line(60, 30, 92, 6, 3.5, (150, 90, 40))
    c.line(66, 32, 96, 12, 3.5, (150, 90, 40))


def pig(c):
    c.poly([(14, 30), (18, 4), (38, 16)], (245, 160, 180))
    c.poly([(86, 30), (82, 4), (62, 16)], (245, 160, 180))
    head(c, (255, 190, 200), (230, 130, 150))
    c.circle(34, 40, 5, INK)
    c.circle(66, 40, 5, INK)
    c.ellipse(50, 64, 18, 13, (240, 130, 150))
    c.ellipse(43, 64, 3.5, 5, INK)
    c.ellipse(57, 64, 3.5, 5, INK)


def rose(c, wilted=False):
    stem = (110, 160, 60) if not wilted else (140, 130, 80)
    bloom = (230, 40, 70) if not wilted else (150, 90, 90)
    if wilted:
        c.lines([(50, 96), (50, 50), (62, 34), (74, 40)], 5, stem)
        c.ellipse(74, 54, 16, 14, bloom)
        c.arc(74, 54, 8, 200, 520, 3, (110, 60, 60))
        c.ellipse(30, 92, 8, 4, bloom)
    else:
        c.line(50, 96, 50, 50, 5, stem)
        c.ellipse(36, 72, 12, 6, stem)
        c.circle(50, 34, 24, bloom)
        c.arc(50, 34, 14, 180, 540, 4, (170, 20, 50))
        c.arc(50, 34, 6, 0, 300, 3, (170, 20, 50))


def lips(c):
    c.ellipse(50, 44, 38, 16, (220, 40, 70))
    c.ellipse(50, 60, 34, 16, (240, 70, 90))
    c.line(16, 52, 84, 52, 3, (150, 20, 40))
    c.circle(38, 38, 8, (240, 80, 100))
    c.circle(62, 38, 8, (240, 80, 100))


def full_heart(c):
    heart(c, 50, 50, 92, RED)


def broken_heart(c):
    heart(c, 50, 50, 92, RED)
    c.lines([(50, 24), (40, 42), (58, 56), (46, 74), (50, 96)], 6, None, erase=True)


def cake(c):
    c.rrect(12, 52, 76, 40, 6, (250, 200, 140))
    c.rrect(12, 52, 76, 12, 6, (255, 130, 160))
    c.rrect(24, 36, 52, 20, 5, (255, 230, 200))
    for x in (36, 50, 64):
        c.line(x, 34, x, 18, 4, (100, 160, 240))
        drop(c, x, 10, 10, (255, 160, 0))


def lightning(c):
    c.poly([(58, 4), (22, 56), (48, 56), (38, 96), (80, 38), (54, 38), (66, 4)], (255, 200, 0))


def bomb(c):
    c.circle(44, 58, 34, (60, 60, 70))
    c.circle(32, 46, 8, (120, 120, 130))
    c.rrect(58, 22, 16, 14, 3, (90, 90, 100))
    c.arc(80, 24, 12, 180, 300, 3.5, (150, 100, 50))
    star_burst(c, 88, 10, 9, (255, 150, 0))


def star_burst(c, cx, cy, r, colour):
    pts = []
    for i in range(16):
        a = math.radians(22.5 * i)
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    c.poly(pts, colour)


def knife(c):
    c.poly([(10, 90), (62, 38), (74, 50), (30, 84)], (190, 200, 210))
    c.line(10, 90, 62, 38, 2.5, (130, 140, 150))
    c.rrect(64, 18, 14, 34, 5, (130, 80, 40))
    c.lines([(62, 38), (70, 30)], 12, (130, 80, 40))


def football(c):
    c.circle(50, 50, 44, WHITE)
    c.ring(50, 50, 44, 3, INK)
    pent = [(50 + 14 * math.cos(math.radians(-90 + 72 * i)), 50 + 14 * math.sin(math.radians(-90 + 72 * i))) for i in range(5)]
    c.poly(pent, INK)
    for x, y in pent:
        c.line(x, y, 50 + (x - 50) * 2.6, 50 + (y - 50) * 2.6, 3, INK)


def ladybug(c):
    c.circle(50, 26, 14, INK)
    c.circle(50, 58, 36, (230, 40, 40))
    c.line(50, 24, 50, 94, 3.5, INK)
    for x, y in ((34, 48), (66, 48), (32, 70), (68, 70), (50, 84)):
        c.circle(x, y, 6, INK)


def poop(c):
    brown = (140, 90, 50)
    c.ellipse(50, 82, 42, 14, brown)
    c.ellipse(50, 62, 32, 12, brown)
    c.ellipse(50, 44, 22, 11, brown)
    c.poly([(40, 36), (60, 36), (54, 14)], brown)
    c.circle(40, 62, 5, WHITE)
    c.circle(60, 62, 5, WHITE)
    c.circle(41, 63, 2.5, INK)
    c.circle(61, 63, 2.5, INK)
    c.arc(50, 74, 8, 20, 160, 3, INK)


def moon(c):
    c.circle(50, 50, 40, (255, 210, 60))
    c.circle(68, 38, 34, None, erase=True)


def sun(c):
    for i in range(8):
        a = math.radians(45 * i)
        c.line(50 + 32 * math.cos(a), 50 + 32 * math.sin(a), 50 + 46 * math.cos(a), 50 + 46 * math.sin(a), 7, (255, 150, 0))
    c.circle(50, 50, 26, (255, 190, 0))


def gift(c):
    c.rrect(14, 44, 72, 48, 4, (230, 60, 80))
    c.rrect(8, 32, 84, 16, 4, (250, 80, 100))
    c.rrect(44, 32, 12, 60, 0, (255, 210, 60))
    c.ellipse(36, 24, 14, 9, (255, 210, 60))
    c.ellipse(64, 24, 14, 9, (255, 210, 60))


def fist_base(c):
    c.rrect(24, 40, 52, 46, 14, HAND)
    for y in (52, 64, 76):
        c.line(40, y, 72, y, 2.5, HAND_RIM)


def thumb(c, up=True):
    if up:
        c.rrect(20, 44, 54, 46, 12, HAND)
        c.rrect(30, 8, 18, 46, 9, HAND)
        c.rrect(72, 44, 12, 46, 4, (80, 130, 220))
        for y in (56, 68, 80):
            c.line(42, y, 70, y, 2.5, HAND_RIM)
    else:
        c.rrect(20, 10, 54, 46, 12, HAND)
        c.rrect(30, 46, 18, 46, 9, HAND)
        c.rrect(72, 10, 12, 46, 4, (80, 130, 220))
        for y in (20, 32, 44):
            c.line(42, y, 70, y, 2.5, HAND_RIM)


def handshake(c):
    c.rrect(6, 40, 48, 26, 12, HAND)
    c.rrect(46, 34, 48, 26, 12, (245, 190, 100))
    for x in (50, 60, 70):
        c.line(x, 46, x, 64, 2.5, HAND_RIM)


def victory(c):
    c.rrect(24, 52, 50, 40, 14, HAND)
    c.lines([(38, 56), (28, 10)], 13, HAND)
    c.lines([(56, 56), (68, 10)], 13, HAND)
    c.line(42, 66, 66, 66, 2.5, HAND_RIM)


def salute(c):
    c.rrect(12, 36, 44, 46, 14, HAND)
    c.rrect(44, 24, 42, 58, 16, (245, 190, 100))
    for y in (46, 58, 70):
        c.line(18, y, 44, y, 2.5, HAND_RIM)


def beckon(c):
    fist_base(c)
    c.lines([(30, 44), (30, 18), (46, 10), (50, 22)], 12, HAND)


def fist(c):
    c.rrect(18, 26, 64, 54, 18, HAND)
    for x in (34, 50, 66):
        c.line(x, 28, x, 48, 2.5, HAND_RIM)
    c.rrect(18, 48, 46, 14, 7, (245, 190, 100))


def pinky(c):
    fist_base(c)
    c.rrect(64, 8, 13, 40, 6, HAND)


def love_you(c):
    c.rrect(26, 48, 50, 44, 14, HAND)
    c.rrect(26, 8, 13, 50, 6, HAND)
    c.rrect(64, 20, 13, 38, 6, HAND)
    c.lines([(30, 70), (8, 54)], 13, HAND)


def no_hand(c):
    c.circle(50, 50, 42, (230, 60, 60))
    c.circle(50, 50, 32, WHITE)
    c.line(28, 28, 72, 72, 10, (230, 60, 60))


def ok_hand(c):
    c.rrect(40, 46, 40, 46, 14, HAND)
    c.ring(34, 40, 14, 10, HAND)
    for x in (52, 64, 76):
        c.rrect(x - 5, 8, 11, 48, 5, HAND)


def two_hearts(c):
    heart(c, 38, 58, 60, RED)
    heart(c, 66, 34, 46, PINK)


def yin_yang(c, mirror):
    c.circle(50, 50, 44, INK)
    c.pie(50, 50, 44, -90, 90 if not mirror else -270, WHITE)
    c.circle(50, 28, 22, WHITE if not mirror else INK)
    c.circle(50, 72, 22, INK if not mirror else WHITE)
    c.circle(50, 28, 7, INK if not mirror else WHITE)
    c.circle(50, 72, 7, WHITE if not mirror else INK)
    c.ring(50, 50, 44, 3, INK)


def hug(c):
    face("happy", "smile", extras=("blush",))(c)
    c.ellipse(14, 74, 12, 10, HAND)
    c.ellipse(86, 74, 12, 10, HAND)


TABLE = {
    1: face("dot", "smile"),                                      # 微笑
    2: face("dot", "pout", "sad"),                                # 撇嘴
    3: face("heart", "big"),                                      # 色
    4: face("wide", "flat"),                                      # 发呆
    5: face("sly", "smirk", extras=("sparkle",)),                 # 得意
    6: face("teary", "frown", "sad", ("tear",)),                  # 流泪
    7: face("happy", "small", extras=("blush",)),                 # 害羞
    8: face("dot", "zip"),                                        # 闭嘴
    9: face("closed", "small", extras=("zzz",)),                  # 睡
    10: face("x", "sob", extras=("tears",)),                      # 大哭
    11: face("dot", "wavy", "sad", ("blush", "sweat")),           # 尴尬
    12: face("dot", "shout", "angry", ("anger",), (255, 130, 80), (220, 80, 40)),  # 发怒
    13: face("wink", "tongue"),                                   # 调皮
    14: face("happy", "teeth"),                                   # 呲牙
    15: face("wide", "bigo", "up"),                               # 惊讶
    16: face("dot", "frown", "sad"),                              # 难过
    17: face("shades", "smirk"),                                  # 酷
    18: face("line", "flat", extras=("cold_sweat", "sweat"), skin=(190, 210, 240), rim=(120, 150, 200)),  # 冷汗
    19: face("x", "shout", "angry", ("motion",)),                 # 抓狂
    20: face("closed", "bigo", extras=("drool",), skin=(170, 220, 120), rim=(110, 170, 60)),  # 吐
    21: face("happy", "smile", extras=("hand",)),                 # 偷笑
    22: face("star", "big", extras=("blush",)),                   # 愉快
    23: face("roll", "flat"),                                     # 白眼
    24: face("half", "pout", "one"),                              # 傲慢
    25: face("dot", "o", "sad", ("drool",)),                      # 饥饿
    26: face("half", "yawn"),                                     # 困
    27: face("wide", "shout", "up", ("cold_sweat",), (200, 220, 250), (120, 150, 200)),  # 惊恐
    28: face("line", "flat", extras=("sweat",)),                  # 流汗
    29: face("happy", "big", extras=("blush",)),                  # 憨笑
    30: face("line", "smile", extras=("notes",)),                 # 悠闲
    31: face("dot", "teeth", "angry", ("bandage",)),              # 奋斗
    32: face("x", "wavy", "angry", ("anger", "cloud")),           # 咒骂
    33: face("dot", "small", "one", ("question",)),               # 疑问
    34: face("dot", "kiss", extras=("shush",)),                   # 嘘
    35: face("spiral", "wavy", extras=("dizzy",)),                # 晕
    36: face("spiral", "teeth", "angry", ("anger",)),             # 疯了
    37: face("line", "frown", "sad", ("cloud",), (215, 205, 170), (160, 150, 110)),  # 衰
    38: face("x", "teeth", skin=(240, 240, 240), rim=(170, 170, 170)),  # 骷髅
    39: face("x", "bigo", extras=("hammer",)),                    # 敲打
    40: face("happy", "smile", extras=("wave",)),                 # 再见
    41: face("line", "smile", extras=("sweat", "hand")),          # 擦汗
    42: face("half", "flat", extras=("nose",)),                   # 抠鼻
    43: face("happy", "big", extras=("clap",)),                   # 鼓掌
    44: face("x", "wavy", extras=("blush", "sweat")),             # 糗大了
    45: face("sly", "grin", "angry"),                             # 坏笑
    46: face("look_left", "pout", "angry", ("steam",)),           # 左哼哼
    47: face("look_right", "pout", "angry", ("steam",)),          # 右哼哼
    48: face("closed", "yawn", extras=("tear",)),                 # 哈欠
    49: face("half", "smirk", "one"),                             # 鄙视
    50: face("teary", "pout", "sad"),                             # 委屈
    51: face("teary", "wavy", "sad", ("tear",)),                  # 快哭了
    52: face("sly", "smirk", "angry", skin=(200, 180, 90), rim=(150, 120, 40)),  # 阴险
    53: face("closed", "kiss", extras=("heart",)),                # 亲亲
    54: face("wide", "o", "up", ("cold_sweat",)),                 # 吓
    55: face("teary", "small", "sad"),                            # 可怜
    56: cleaver, 57: watermelon, 58: beer, 59: basketball, 60: paddle, 61: coffee, 62: rice, 63: pig,
    64: rose, 65: lambda c: rose(c, wilted=True), 66: lips, 67: full_heart, 68: broken_heart, 69: cake,
    70: lightning, 71: bomb, 72: knife, 73: football, 74: ladybug, 75: poop, 76: moon, 77: sun, 78: gift,
    79: hug, 80: thumb, 81: lambda c: thumb(c, up=False), 82: handshake, 83: victory, 84: salute, 85: beckon,
    86: fist, 87: pinky, 88: love_you, 89: no_hand, 90: ok_hand, 91: two_hearts,
    92: face("wink", "kiss", extras=("heart",)),                  # 飞吻
    93: face("happy", "big", extras=("jump",)),                   # 跳跳
    94: face("wide", "wavy", "sad", ("motion",), (200, 220, 250), (120, 150, 200)),  # 发抖
    95: face("line", "frown", "angry", ("steam",), (250, 110, 90), (200, 60, 40)),  # 怄火
    96: face("spiral", "smile", extras=("circle",)),              # 转圈
    97: face("closed", "small", extras=("bow",)),                 # 磕头
    98: face("look_left", "smile", extras=("turn",)),             # 回头
    99: face("happy", "big", extras=("rope",)),                   # 跳绳
    100: face("dot", "flat", "sad", ("wave",)),                   # 投降
    101: face("star", "grin", extras=("sparkle", "blush")),       # 激动
    102: face("wink", "big", extras=("notes", "motion")),         # 乱舞
    103: face("closed", "kiss", extras=("blush", "heart")),       # 献吻
    104: lambda c: yin_yang(c, False),                           # 左太极
    105: lambda c: yin_yang(c, True),                            # 右太极
}


def pictures():
    return [("%d" % n, 36, 36, 100.0, TABLE[n]) for n in sorted(TABLE)]
