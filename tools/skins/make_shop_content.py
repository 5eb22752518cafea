#!/usr/bin/env python3
"""Puts the skins of tools/skins/make_skins.py on sale: writes the shop card template and the
shop's animations, fills the HUD's shop panel with one card per skin (templates/hud/Hud.json)
and gives the level's shop (templates/level/LevelManagers.json) its skins, its cards and the
bindings of the shop panel's buttons. Run it again after changing the catalogue below; it
rewrites only what it owns.

Run from the repository root:  python3 tools/skins/make_shop_content.py
"""
import json
import os

from ui_json import fill, image, rect, text

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content")

# Skin number: (card name, picture file, price). Skin 0 is the free pink pig.
FIRSTS = [("Porquinho", "PigPink", 0), ("Porco Malhado", "PigSpotted", 25), ("Porco Dourado", "PigGolden", 300)]
ANIMALS = ["Wubbo", "Kestrum", "Zarela", "Nuvi"]
LOOKS = ["Tradicional", "Break", "Zumbi", "Ninja"]
PRICES = {"Wubbo": [50, 90, 140, 200], "Kestrum": [50, 110, 160, 220], "Zarela": [70, 120, 170, 240],
          "Nuvi": [80, 130, 180, 260]}


def catalogue():
    skins = [dict(number=i, name=n, picture=p, price=c) for i, (n, p, c) in enumerate(FIRSTS)]
    for a in ANIMALS:
        for k, look in enumerate(LOOKS):
            skins.append(dict(number=len(skins), name="%s %s" % (a, look), picture=a + look, price=PRICES[a][k]))
    return skins


CARD_W, CARD_H, GAP = 190, 300, 20
SLOT = CARD_W + GAP
SHOP = "Panels/Shop/Window"
ROW = SHOP + "/Card/Cards/Row"


def label(t, size=24):
    return {"name": "Label", "components": [fill(), text(t, size, "#fff6e6", outline=True, outlineColor="#4a2c17",
                                                          outlineWidth=2)]}


def card_template():
    own = lambda path: {"object": path}  # noqa: E731 - paths from the card's root
    return {"type": "ObjectTemplate", "object": {
        "name": "Card",
        "components": [
            rect([0, 0.5], [0, 0.5], [0.5, 0.5], [0, 0], [CARD_W, CARD_H]),
            image("#fffaf0", cornerRadius=22),
            {"type": "Button", "fields": {"pressedColor": [0.9, 0.9, 0.9, 1], "disabledColor": [1, 1, 1, 1], "onClick": [
                {"object": ".", "component": "CardShop", "operation": "SellectButton"},
                {"object": ".", "component": "Animator", "operation": "Play", "argument": {"string": "CardClick"}}]}},
            {"type": "Animator", "fields": {"controller": {"asset": "animations/shop/Card.json"}}},
            {"type": "CardShop", "fields": {
                "buttonBuy": own("Buy"), "buttonPlay": own("Play"), "coinImage": own("Price/Coin"),
                "imageButtonBuy": own("Buy"), "imageButtonPlay": own("Play"), "animNotificaion": own("Badge"),
                "priceText": own("Price"), "imMySkin": own("Picture"), "rtMyNameSkinTransform": own("Name"),
                "txNameSkin": own("Name")}},
        ],
        "children": [
            {"name": "Picture", "components": [rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -14], [150, 150]),
                                               image("#ffffff", preserveAspect=True, raycastTarget=False)]},
            {"name": "Name", "components": [rect([0, 1], [1, 1], [0.5, 1], [0, -170], [-12, 30]),
                                            text("", 20, "#6b4226", wrap=False)]},
            {"name": "Price", "components": [rect([0, 1], [1, 1], [0.5, 1], [0, -202], [-20, 32]),
                                             text("", 24, "#4a2c17", wrap=False)],
             "children": [{"name": "Coin", "components": [
                 rect([0.5, 0.5], [0.5, 0.5], [1, 0.5], [-6, 0], [26, 26]),
                 image("#ffffff", sprite={"asset": "sprites/hud/Coin.png"}, preserveAspect=True,
                       raycastTarget=False)]}]},
            {"name": "Buy", "components": [
                rect([0.5, 0], [0.5, 0], [0.5, 0], [0, 14], [150, 50]), image("#6fbf5a", cornerRadius=18),
                {"type": "Button", "fields": {"pressedColor": [0.86, 0.86, 0.86, 1], "onClick": [
                    {"object": ".", "component": "CardShop", "operation": "BuySkin", "argument": {"bool": True}}]}}],
             "children": [label("Comprar")]},
            {"name": "Play", "active": False, "components": [
                rect([0.5, 0], [0.5, 0], [0.5, 0], [0, 14], [150, 50]), image("#ff9f43", cornerRadius=18),
                {"type": "Button", "fields": {"pressedColor": [0.86, 0.86, 0.86, 1], "onClick": [
                    {"object": ".", "component": "CardShop", "operation": "ChoseSkin"}]}}],
             "children": [label("Vestir")]},
            {"name": "Badge", "components": [
                rect([1, 1], [1, 1], [0.5, 0.5], [-14, -14], [36, 36]), image("#e8584a", cornerRadius=18,
                                                                              raycastTarget=False),
                {"type": "Animator", "fields": {"controller": {"asset": "animations/shop/CardBadge.json"}}}],
             "children": [{"name": "Mark", "components": [fill(), text("!", 24, "#ffffff")]}]},
        ]}}


def scale_keys(*pairs):
    return [{"time": t, "value": [s, s, s]} for t, s in pairs]


def animations():
    card = {"type": "AnimatorController", "defaultState": "Idle", "states": [
        {"name": "Idle", "clip": {"duration": 0}},
        {"name": "CardClick", "clip": {"duration": 0.15, "tracks": [
            {"property": "scale", "keys": scale_keys((0, 1), (0.15, 1.06))}]}},
        {"name": "CardClickExit", "clip": {"duration": 0.12, "tracks": [
            {"property": "scale", "keys": scale_keys((0, 1.06), (0.12, 1))}]}}]}
    badge = {"type": "AnimatorController", "defaultState": "Hidden", "states": [
        {"name": "Hidden", "clip": {"duration": 0.05, "tracks": [
            {"property": "scale", "keys": scale_keys((0, 0))}]}},
        {"name": "Shake", "clip": {"duration": 1.2, "loop": True, "tracks": [
            {"property": "scale", "keys": scale_keys((0, 1))},
            {"property": "rotation", "keys": [{"time": t, "value": [0, 0, r]} for t, r in
                                              ((0, 0), (0.1, 18), (0.2, -18), (0.3, 12), (0.4, 0), (1.2, 0))]}]}},
        {"name": "Exit", "clip": {"duration": 0.2, "tracks": [
            {"property": "scale", "keys": scale_keys((0, 1), (0.2, 0))}]}}]}
    popup = {"type": "AnimatorController", "defaultState": "Open", "states": [
        {"name": "Open", "clip": {"duration": 0.3, "tracks": [
            {"path": "Box", "property": "scale", "keys": scale_keys((0, 0.8), (0.2, 1.05), (0.3, 1))}]}},
        {"name": "AnimPopUpCompra2", "clip": {"duration": 0.45, "tracks": [
            {"path": "Box", "property": "scale", "keys": scale_keys((0, 1), (0.15, 1.12), (0.3, 0.96), (0.45, 1))},
            {"path": "Box/CardBackGround", "property": "rotation",
             "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.2, "value": [0, 0, 8]},
                      {"time": 0.45, "value": [0, 0, 0]}]}]}}]}
    # The shop panel opens like the other panels, and on opening scrolls to the card in use and
    # fills and shows the offer pop-up while an offer is pending.
    panel = json.load(open(os.path.join(ROOT, "animations/hud/Panel.json")))
    for state in panel["states"]:
        if state["name"] == "Shown":
            state["clip"]["events"] = state["clip"].get("events", []) + [
                {"time": 0, "function": "PositionMyScrollBar"},
                {"time": 0.05, "function": "ShopActivePreAnim"},
                {"time": 0.3, "function": "ShopActivePopUp"}]
    return {"Card": card, "CardBadge": badge, "PopUpShop": popup, "ShopPanel": panel}


def find(node, path):
    for name in path.split("/"):
        node = next(c for c in node.get("children", []) if c.get("name") == name)
    return node


def component(node, kind):
    return next(c for c in node["components"] if c["type"] == kind)


def fill_hud(skins):
    path = os.path.join(ROOT, "templates/hud/Hud.json")
    hud = json.load(open(path))
    root = hud["object"]
    n = len(skins)
    cards = find(root, SHOP + "/Card/Cards")
    row = {"name": "Row", "components": [rect([0.5, 0.5], [0.5, 0.5], [0, 0.5], [0, 0], [n * SLOT, CARD_H + 40])],
           "children": []}
    for s in skins:
        others = [{"object": "%s/Card %d" % (ROW, o["number"])} for o in skins if o["number"] != s["number"]]
        row["children"].append({
            "template": "templates/shop/SkinCard.json", "name": "Card %d" % s["number"],
            "overrides": {
                "": {"RectTransform": {"anchoredPosition": [SLOT / 2 + SLOT * s["number"], 0]},
                     "CardShop": {"mySkinInCard": s["number"], "priceSkin": s["price"],
                                  "valorPoisitionSkinInScrollBar": round(s["number"] / (n - 1), 4),
                                  "lockedSkin": {"asset": "sprites/skins/%sLocked.png" % s["picture"]},
                                  "unlockedSkin": {"asset": "sprites/skins/%s.png" % s["picture"]},
                                  "spCardSelectedSkin": {"asset": "sprites/skins/CardSelected.png"},
                                  "activedAnim": others}},
                "Picture": {"Image": {"sprite": {"asset": "sprites/skins/%sLocked.png" % s["picture"]}}},
                "Name": {"Text": {"text": s["name"]}}}})
    cards["children"] = [row]
    cards["components"] = [c for c in cards["components"] if c["type"] != "ScrollContentFollow"] + [
        {"type": "ScrollContentFollow", "fields": {
            "scrollBar": {"object": SHOP + "/Card/Scroll"}, "content": {"object": ROW},
            "firstCentre": round(0.5 / n, 5), "lastCentre": round(1 - 0.5 / n, 5)}}]
    component(find(root, SHOP + "/Card/Scroll"), "Scrollbar")["fields"]["size"] = round(1 / n * 2, 3)
    for arrow in ("Left", "Right"):
        node = find(root, SHOP + "/Card/" + arrow)
        node["components"] = [c if c["type"] not in ("Button", "HoldButton") else
                              {"type": "HoldButton", "fields": {"pressedColor": [0.86, 0.86, 0.86, 1],
                                                                "onPress": [], "onRelease": []}}
                              for c in node["components"]]
    component(find(root, "Panels/Shop"), "Animator")["fields"]["controller"] = {"asset": "animations/shop/ShopPanel.json"}
    popup = find(root, SHOP + "/PopUpShop")
    component(popup, "Animator")["fields"]["controller"] = {"asset": "animations/shop/PopUpShop.json"}
    box = find(popup, "Box")
    box["children"] = [c for c in box["children"] if c["name"] not in ("Close", "Coin")]
    name = find(box, "SkinName")
    component(name, "Image")["fields"].update({"color": "#6fbf5a", "cornerRadius": 20})
    name["children"] = [{"name": "Label", "components": [fill(), text("", 26, "#fff6e6", outline=True,
                                                                       outlineColor="#4a2c17", outlineWidth=2)]}]
    box["children"].append({"name": "Coin", "components": [
        rect([0.5, 1], [0.5, 1], [1, 1], [-10, -318], [32, 32]),
        image("#ffffff", sprite={"asset": "sprites/hud/Coin.png"}, preserveAspect=True, raycastTarget=False)]})
    box["children"].append({"name": "Close", "components": [
        rect([1, 1], [1, 1], [0.5, 0.5], [-26, -26], [48, 48]), image("#ff8a65", cornerRadius=24),
        {"type": "Button", "fields": {"pressedColor": [0.86, 0.86, 0.86, 1], "onClick": [
            {"object": SHOP + "/PopUpShop", "component": "DesabledAnimator", "operation": "DesabledObject"}]}}],
        "children": [{"name": "Icon", "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-18, -18]),
                                                     image("#ffffff", sprite={"asset": "sprites/hud/Close.png"},
                                                           raycastTarget=False)]}]})
    if not any(c["type"] == "DesabledAnimator" for c in popup["components"]):
        popup["components"].append({"type": "DesabledAnimator"})
    ui = component(root, "UIManager")["fields"]
    ui["goPopUpImageCoin"] = {"object": SHOP + "/PopUpShop/Box/Coin"}
    ui["txNameSkinPopUpShop"] = {"object": SHOP + "/PopUpShop/Box/SkinName/Label"}
    with open(path, "w") as f:
        json.dump(hud, f, indent=1)
        f.write("\n")


def binding(obj, comp, op, arg=None):
    b = {"object": obj, "component": comp, "operation": op}
    if arg is not None:
        b["argument"] = arg
    return b


def fill_managers(skins):
    path = os.path.join(ROOT, "templates/level/LevelManagers.json")
    managers = json.load(open(path))
    objects = managers["object"]["children"]
    shop = next(o for o in objects if o.get("name") == "Shop")
    fields = component(shop, "ShopSistem")["fields"]
    fields["soSkins"] = [{"asset": "assets/skins/Skin%d.json" % s["number"]} for s in skins]
    fields["cardShop"] = [{"object": "HUD/%s/Card %d" % (ROW, s["number"])} for s in skins]
    hud = next(o for o in objects if o.get("name") == "HUD")
    o = hud["overrides"]
    step = 0.02
    o[SHOP + "/Card/Close"] = {"Button": {"onClick": [
        binding("HUD/Panels/Shop", "Animator", "Play", {"string": "Hidden"}),
        binding("Shop", "ShopSistem", "DesabledNotficationX_ButtonShop")]}}
    o[SHOP + "/Card/Left"] = {"HoldButton": {"onPress": [binding("Shop", "ShopSistem", "MoveScrollBar", {"float": -step})],
                                             "onRelease": [binding("Shop", "ShopSistem", "EndMoveScrollBar")]}}
    o[SHOP + "/Card/Right"] = {"HoldButton": {"onPress": [binding("Shop", "ShopSistem", "MoveScrollBar", {"float": step})],
                                              "onRelease": [binding("Shop", "ShopSistem", "EndMoveScrollBar")]}}
    o[SHOP + "/PopUpShop/Box/Buy"] = {"Button": {"onClick": [binding("Shop", "ShopSistem", "BuySkin")]}}
    o[SHOP + "/PopUpShop/Box/Play"] = {"Button": {"onClick": [binding("Shop", "ShopSistem", "SelectedSkin")]}}
    o[SHOP + "/PopUpShop/Box/Close"] = {"Button": {"onClick": [
        binding("Shop", "ShopSistem", "X_PopUpShop"),
        binding("HUD/" + SHOP + "/PopUpShop", "DesabledAnimator", "DesabledObject")]}}
    with open(path, "w") as f:
        json.dump(managers, f, indent=1, ensure_ascii=False)
        f.write("\n")


def main():
    skins = catalogue()
    os.makedirs(os.path.join(ROOT, "templates/shop"), exist_ok=True)
    with open(os.path.join(ROOT, "templates/shop/SkinCard.json"), "w") as f:
        json.dump(card_template(), f, indent=1)
        f.write("\n")
    os.makedirs(os.path.join(ROOT, "animations/shop"), exist_ok=True)
    for name, data in animations().items():
        with open(os.path.join(ROOT, "animations/shop/%s.json" % name), "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")
    fill_hud(skins)
    fill_managers(skins)
    print("%d cards" % len(skins))


if __name__ == "__main__":
    main()
