"""The picture tables' one way of registering a drawing."""


def registrar(entries):
    """A decorator factory: @picture(name, width[, height, grid]) appends the drawing to entries as
    (name, width, height, grid, fn); the height is the width unless given."""
    def picture(name, width, height=None, grid=100.0):
        def register(fn):
            entries.append((name, width, height or width, grid, fn))
            return fn
        return register
    return picture
