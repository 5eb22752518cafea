#!/usr/bin/env python3
"""Builds the menu's animal and skin selection screen (content/scenes/Menu.json): a button on
the menu, the screen itself ("SkinSelect", its own pixel-sized canvas over the menu) with the
animal row and the four skin rows, and the layout object that fits the rows to the screen.
Run it again after changing the rows; it replaces only the objects it owns.

Run from the repository root:  python3 tools/skins/make_skin_select.py
"""
import json
import os

from ui_json import fill, image, rect, ref, text

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content")
ANIMALS = [("Wubbo", "Wubbo, o porco"), ("Kestrum", "Kestrum, a vaca"), ("Zarela", "Zarela, a ovelha"),
           ("Nuvi", "Nuvi, a pintinha")]
LOOKS = ["Tradicional", "Break", "Zumbi", "Ninja"]
PHRASES = ["De lenço vermelho, pronto pra lida na fazenda.",
           "Boné pra trás e corrente de ouro: dança até no barro.",
           "Voltou do brejo com pontos e curativo.",
           "Máscara preta, faixa vermelha e passos sem som."]
FIRST_SKIN = 3
# The rows' slots along the scroll value: four equal slots, resting at their middles.
BORDERS = [0, 1 / 6, 0.5, 5 / 6, 1]
RESTS = [0, 1 / 3, 2 / 3, 1]
ANIMAL_CONTENT = [5000, 250]
SKIN_CONTENT = [4600, 300]
SCREEN = "SkinSelect/Window"


def scrollbar(path, y):
    return {"name": "Bar", "components": [
        rect([0.5, 0], [0.5, 0], [0.5, 0], [0, y], [320, 26]), image("#eadcc5", cornerRadius=13),
        {"type": "Scrollbar", "fields": {"value": 0, "size": 0.25, "direction": "leftToRight",
                                         "handleRect": ref(path + "/Bar/Sliding Area/Handle"),
                                         "targetGraphic": ref(path + "/Bar/Sliding Area/Handle")}}],
            "children": [{"name": "Sliding Area", "components": [fill()], "children": [
                {"name": "Handle", "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [0, 0]),
                                                  image("#ff9f43", cornerRadius=13)]}]}]}


def slot(index, children):
    return {"name": "Slot %d" % (index + 1), "components": [
        rect([index / 4, 0], [(index + 1) / 4, 1], [0.5, 0.5], [0, 0], [0, 0])], "children": children}


def follow(path):
    return {"type": "ScrollContentFollow", "fields": {"scrollBar": ref(path + "/Bar"),
                                                      "content": ref(path + "/Content"),
                                                      "firstCentre": 0.125, "lastCentre": 0.875}}


def animal_row():
    path = SCREEN + "/Animals"
    slots = [slot(i, [
        {"name": "Picture", "components": [rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -8], [160, 160]),
                                           image("#ffffff", sprite={"asset": "sprites/skins/%sTradicional.png" % a},
                                                 preserveAspect=True, raycastTarget=False)]},
        {"name": "Name", "components": [rect([0, 0], [1, 0], [0.5, 0], [0, 34], [0, 40]),
                                        text(label, 28, "#6b4226", wrap=False)]}]) for i, (a, label) in
        enumerate(ANIMALS)]
    return {"name": "Animals", "components": [
        rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -100], [540, ANIMAL_CONTENT[1]]), {"type": "RectMask", "fields": {}},
        follow(path),
        {"type": "AlinhamentoTop", "fields": {"scrollBar": ref(path + "/Bar"), "valorbetweenSkins": BORDERS,
                                              "valorPosSkins": RESTS, "speedReturn": 0.01,
                                              "skinMenu": ref("SkinSelect")}}],
            "children": [{"name": "Content", "components": [
                rect([0.5, 0.5], [0.5, 0.5], [0, 0.5], [0, 0], ANIMAL_CONTENT)], "children": slots},
                scrollbar(path, 4)]}


def skin_row(animal):
    path = SCREEN + "/Skins" + animal
    slots = [slot(i, [
        {"name": "Picture", "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 15], [200, 200]),
                                           image("#ffffff", sprite={"asset": "sprites/skins/%s%s.png" % (animal, look)},
                                                 preserveAspect=True, raycastTarget=False)]}]) for i, look in
        enumerate(LOOKS)]
    return {"name": "Skins" + animal, "active": animal == "Wubbo", "components": [
        rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -370], [540, SKIN_CONTENT[1]]), {"type": "RectMask", "fields": {}},
        follow(path),
        {"type": "LojaRise", "fields": {
            "scrollBar": ref(path + "/Bar"),
            "skinsRect": [ref(path + "/Content/Slot %d/Picture" % (i + 1)) for i in range(4)],
            "valorPosSkins": RESTS, "valorbetweenSkins": BORDERS, "speedReturn": 0.01,
            "nameSkins": ["%s %s" % (animal, look) for look in LOOKS], "frasesSkins": PHRASES,
            "textName": ref(SCREEN + "/SkinName"), "textFrase": ref(SCREEN + "/SkinPhrase"),
            "selectAnimal": animal == "Wubbo", "activeTouch": True}}],
            "children": [{"name": "Content", "components": [
                rect([0.5, 0.5], [0.5, 0.5], [0, 0.5], [0, 0], SKIN_CONTENT)], "children": slots},
                scrollbar(path, 0)]}


def button(name, label, color, anchor, pos, size, bindings, font=30):
    return {"name": name, "components": [
        rect(anchor, anchor, [0.5, 0.5], pos, size), image(color, cornerRadius=26),
        {"type": "Button", "fields": {"pressedColor": [0.86, 0.86, 0.86, 1], "onClick": bindings}}],
            "children": [{"name": "Label", "components": [fill(), text(label, font, "#fff6e6", outline=True,
                                                                       outlineColor="#4a2c17", outlineWidth=2.5)]}]}


def hide_screen():
    return {"object": "SkinSelect", "component": "Animator", "operation": "Play", "argument": {"string": "Hidden"}}


def screen():
    manager = {"type": "SkinMenuManager", "fields": {
        "lgWubbo": ref(SCREEN + "/SkinsWubbo"), "lgKestrum": ref(SCREEN + "/SkinsKestrum"),
        "lgZarela": ref(SCREEN + "/SkinsZarela"), "lgNuvi": ref(SCREEN + "/SkinsNuvi"),
        "So_Player": {"asset": "assets/SOPlayer.json"}}}
    names = {"Wubbo": "wubbo", "Kestrum": "Kestrum", "Zarela": "Zarela", "Nuvi": "Nuvi"}
    for a, (animal, _) in enumerate(ANIMALS):
        for k, look in enumerate(LOOKS):
            prefix = names[animal] if not (animal == "Wubbo" and k >= 2) else "Wubbo"
            manager["fields"]["so_%s%s" % (prefix, look)] = {
                "asset": "assets/skins/Skin%d.json" % (FIRST_SKIN + a * 4 + k)}
    window = {"name": "Window", "active": False, "components": [fill()], "children": [
        {"name": "Back", "components": [fill(), image("#fff3dc")]},
        {"name": "Title", "components": [rect([0, 1], [1, 1], [0.5, 1], [0, -30], [-160, 60]),
                                         text("Escolha seu bicho", 40, "#6b4226", wrap=False)]},
        animal_row(), skin_row("Wubbo"), skin_row("Kestrum"), skin_row("Zarela"), skin_row("Nuvi"),
        {"name": "SkinName", "components": [rect([0, 0], [1, 0], [0.5, 0], [0, 220], [-40, 50]),
                                            text("", 36, "#6b4226", wrap=False)]},
        {"name": "SkinPhrase", "components": [rect([0, 0], [1, 0], [0.5, 0], [0, 150], [-60, 70]),
                                              text("", 24, "#8a6a4f")]},
        button("Select", "Escolher", "#6fbf5a", [0.5, 0], [0, 80], [300, 74],
               [{"object": "SkinSelect", "component": "SkinMenuManager", "operation": "SelectedSkin"},
                hide_screen()]),
        button("Close", "X", "#ff8a65", [1, 1], [-50, -50], [64, 64], [hide_screen()], font=32),
    ]}
    return {"name": "SkinSelect", "components": [
        # Scaled like the menu under it: in screen pixels the screen would be half its size on a
        # 1080 x 1920 screen and its rows would run into its name and button on a 480 x 800 one.
        {"type": "Canvas", "fields": {"scaleMode": "scaleToFit", "referenceResolution": [540, 960],
                                      "sortOrder": 20}},
        {"type": "Animator", "fields": {"controller": {"asset": "animations/menu/SkinSelect.json"}}},
        manager,
        {"type": "ShopSistem", "fields": {"soPlayer": {"asset": "assets/SOPlayer.json"},
                                          "soSkins": [{"asset": "assets/skins/Skin%d.json" % n} for n in range(19)]}}],
            "children": [window]}


def layout():
    fields = {"rectTrasnformLojaAnimals": ref(SCREEN + "/Animals"),
              "rectTransformContenteAnimals": ref(SCREEN + "/Animals/Content")}
    for animal, _ in ANIMALS:
        fields["rectTrasnformSkin" + animal] = ref(SCREEN + "/Skins" + animal)
        fields["ContentSkin" + animal] = ref(SCREEN + "/Skins" + animal + "/Content")
    return {"name": "SkinSelectLayout", "components": [{"type": "FixedHudMenu", "fields": fields}]}


def menu_button():
    return {"name": "SkinsButton", "components": [
        rect([1, 1], [1, 1], [1, 1], [-20, -20], [76, 76]), image("#6fbf5a", cornerRadius=22),
        {"type": "Button", "fields": {"pressedColor": [0.86, 0.86, 0.86, 1], "onClick": [
            {"object": "SkinSelect", "component": "Animator", "operation": "Play", "argument": {"string": "Shown"}}]}}],
            "children": [{"name": "Icon", "components": [fill(14), image("#ffffff", sprite={"asset": "sprites/hud/Bag.png"},
                                                                         preserveAspect=True, raycastTarget=False)]}]}


def animation():
    def shown(value):
        return [{"path": "Window", "property": "active", "keys": [{"time": 0, "value": value}]}]
    return {"type": "AnimatorController", "defaultState": "Hidden", "states": [
        {"name": "Hidden", "clip": {"duration": 0.05, "tracks": shown(False)}},
        {"name": "Shown", "clip": {"duration": 0.3, "tracks": shown(True) + [
            {"path": "Window/Animals", "property": "scale",
             "keys": [{"time": 0, "value": [0.9, 0.9, 1]}, {"time": 0.3, "value": [1, 1, 1]}]}]}}]}


def main():
    path = os.path.join(ROOT, "scenes/Menu.json")
    scene = json.load(open(path))
    objects = [o for o in scene["objects"] if o.get("name") not in ("SkinSelect", "SkinSelectLayout")]
    menu = next(o for o in objects if o.get("name") == "Menu")
    menu["children"] = [c for c in menu["children"] if c.get("name") != "SkinsButton"]
    # Right after the settings button, so the screens that open over the menu stay on top of it.
    at = next(i for i, c in enumerate(menu["children"]) if c.get("name") == "SettingsButton") + 1
    menu["children"].insert(at, menu_button())
    objects += [screen(), layout()]
    scene["objects"] = objects
    with open(path, "w") as f:
        json.dump(scene, f, indent=1, ensure_ascii=False)
        f.write("\n")
    with open(os.path.join(ROOT, "animations/menu/SkinSelect.json"), "w") as f:
        json.dump(animation(), f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
