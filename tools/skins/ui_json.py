"""The interface objects the shop's and the menu's generators write, in the content's JSON."""


def rect(anchor_min, anchor_max, pivot, pos, size):
    return {"type": "RectTransform", "fields": {"anchorMin": anchor_min, "anchorMax": anchor_max, "pivot": pivot,
                                                "anchoredPosition": pos, "sizeDelta": size}}


def fill(inset=0):
    """Covers the parent, `inset` units in from each pair of sides."""
    return rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-inset, -inset])


def text(t, size, color, align="middleCenter", **more):
    f = {"text": t, "font": "Comic Neue Bold", "fontSize": size, "color": color, "alignment": align}
    f.update(more)
    return {"type": "Text", "fields": f}


def image(color, **more):
    f = {"color": color}
    f.update(more)
    return {"type": "Image", "fields": f}


def ref(path):
    return {"object": path}
