"""A small anti-aliased painter: shapes are signed distance functions, so every edge is smoothed
over one pixel without supersampling. Coordinates are design units; `unit` pixels make one."""
import math

from pngio import write_png


def rgba(colour, alpha=1.0):
    """'#rrggbb' or '#rrggbbaa' or an (r, g, b[, a]) tuple -> floats 0..1."""
    if isinstance(colour, str):
        c = colour.lstrip("#")
        r, g, b = (int(c[i:i + 2], 16) / 255 for i in (0, 2, 4))
        a = int(c[6:8], 16) / 255 if len(c) == 8 else 1.0
    else:
        r, g, b = (v / 255 for v in colour[:3])
        a = colour[3] / 255 if len(colour) > 3 else 1.0
    return r, g, b, a * alpha


def _seg(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / l2))
    ex, ey = px - ax - t * dx, py - ay - t * dy
    return math.sqrt(ex * ex + ey * ey)


class Canvas:
    def __init__(self, width, height, grid=100.0):
        """width x height pixels; the width spans `grid` design units."""
        self.w, self.h = width, height
        self.unit = width / grid
        self.gw, self.gh = grid, height / self.unit
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]  # premultiplied

    # -- the one compositor: a distance function, its bounds, a colour or an eraser
    def _paint(self, sdf, box, colour, erase=False):
        u = self.unit
        x0, y0, x1, y1 = box
        ix0, iy0 = max(0, int(x0 * u) - 2), max(0, int(y0 * u) - 2)
        ix1, iy1 = min(self.w, int(math.ceil(x1 * u)) + 2), min(self.h, int(math.ceil(y1 * u)) + 2)
        r, g, b, a = (0, 0, 0, 1) if erase else rgba(colour)
        for iy in range(iy0, iy1):
            y = (iy + 0.5) / u
            row = iy * self.w
            for ix in range(ix0, ix1):
                d = sdf((ix + 0.5) / u, y) * u
                cov = 0.5 - d
                if cov <= 0:
                    continue
                if cov > 1:
                    cov = 1.0
                p = self.px[row + ix]
                k = a * cov
                if erase:
                    for j in range(4):
                        p[j] *= 1 - k
                else:
                    p[0] = r * k + p[0] * (1 - k)
                    p[1] = g * k + p[1] * (1 - k)
                    p[2] = b * k + p[2] * (1 - k)
                    p[3] = k + p[3] * (1 - k)

    # -- shapes; `erase=True` cuts the shape out of what is under it
    def circle(self, cx, cy, r, colour=None, erase=False):
        self._paint(lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r), colour, erase)

    def ellipse(self, cx, cy, rx, ry, colour=None, erase=False):
        m = min(rx, ry)
        self._paint(lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * m,
                    (cx - rx, cy - ry, cx + rx, cy + ry), colour, erase)

    def ring(self, cx, cy, r, width, colour=None, erase=False):
        h = width / 2
        self._paint(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - h,
                    (cx - r - h, cy - r - h, cx + r + h, cy + r + h), colour, erase)

    def lines(self, points, width, colour=None, erase=False, closed=False):
        """A polyline of round-capped strokes painted as one shape (joints are not painted twice)."""
        pts = list(points) + ([points[0]] if closed else [])
        segs = list(zip(pts, pts[1:])) or [(pts[0], pts[0])]
        h = width / 2
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        self._paint(lambda x, y: min(_seg(x, y, a[0], a[1], b[0], b[1]) for a, b in segs) - h,
                    (min(xs) - h, min(ys) - h, max(xs) + h, max(ys) + h), colour, erase)

    def line(self, x1, y1, x2, y2, width, colour=None, erase=False):
        self.lines([(x1, y1), (x2, y2)], width, colour, erase)

    def arc(self, cx, cy, r, a0, a1, width, colour=None, erase=False):
        """A stroke along the circle from angle a0 to a1 (degrees, clockwise from +x, y down)."""
        steps = max(8, int(abs(a1 - a0) / 4))
        pts = [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
                cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]
        self.lines(pts, width, colour, erase)

    def rrect(self, x, y, w, h, radius, colour=None, erase=False):
        cx, cy, hx, hy = x + w / 2, y + h / 2, w / 2 - radius, h / 2 - radius

        def sdf(px, py):
            qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
            return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
        self._paint(sdf, (x, y, x + w, y + h), colour, erase)

    def rrect_stroke(self, x, y, w, h, radius, width, colour=None, erase=False):
        cx, cy, hx, hy = x + w / 2, y + h / 2, w / 2 - radius, h / 2 - radius
        half = width / 2

        def sdf(px, py):
            qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
            return abs(math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius) - half
        self._paint(sdf, (x - half, y - half, x + w + half, y + h + half), colour, erase)

    def poly(self, points, colour=None, erase=False):
        n = len(points)
        edges = [(points[i], points[(i + 1) % n]) for i in range(n)]

        def sdf(px, py):
            d = min(_seg(px, py, a[0], a[1], b[0], b[1]) for a, b in edges)
            inside = False
            for (ax, ay), (bx, by) in edges:
                if (ay > py) != (by > py) and px < (bx - ax) * (py - ay) / (by - ay) + ax:
                    inside = not inside
            return -d if inside else d
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        self._paint(sdf, (min(xs), min(ys), max(xs), max(ys)), colour, erase)

    def pie(self, cx, cy, r, a0, a1, colour=None, erase=False):
        steps = max(8, int(abs(a1 - a0) / 4))
        pts = [(cx, cy)] + [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
                             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]
        self.poly(pts, colour, erase)

    def fill(self, colour):
        self.rrect(-1, -1, self.gw + 2, self.gh + 2, 0, colour)

    def save(self, path):
        out = bytearray()
        for r, g, b, a in self.px:
            if a <= 0:
                out += b"\0\0\0\0"
            else:
                out += bytes((min(255, round(r / a * 255)), min(255, round(g / a * 255)),
                              min(255, round(b / a * 255)), min(255, round(a * 255))))
        write_png(path, self.w, self.h, out)
