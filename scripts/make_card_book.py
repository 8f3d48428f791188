#!/usr/bin/env python3
"""Writes the card book scene (content/Scenes/StageScene.scene.json) for the level table.

The book has one page of six cards per six levels; the last page turns off the cards it does
not need, so the cards always match the table. The pages are empty in the scene: the game
builds a page's cards from UI/Stages/CardPage when it first shows the page. Run it after
changing Configs/LevelCfg.json.
"""
import json
import math
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent / "content"
PAGE_W, PAGE_H, PER_PAGE = 600, 800, 6


def rect(**fields):
    return {"type": "RectTransform", "fields": fields}


def image(sprite, raycast=False, color="#FFFFFFFF"):
    f = {"m_Color": color, "m_RaycastTarget": raycast}
    if sprite:
        f["m_Sprite"] = sprite
    return {"type": "Image", "fields": f}


def words(en, jp, ko, cn, hk, size, color):
    return [{"type": "Text", "fields": {"m_Text": en, "m_FontSize": size, "m_Alignment": "MiddleCenter", "m_Color": color,
                                        "m_RaycastTarget": False}},
            {"type": "LanguageText", "fields": {"m_Texts": {"en": en, "jp": jp, "ko": ko, "zh-cn": cn, "zh-hk": hk}}}]


def button(name, sprite, anchor, pos, method):
    return {"name": name,
            "transform": rect(anchorMin=anchor, anchorMax=anchor, pivot=anchor, anchoredPosition=pos, sizeDelta=[104, 104]),
            "components": [image(sprite, True),
                           {"type": "KDButtonScale", "fields": {"onClick": [{"target": {"ref": 1}, "component": "CardStageScene",
                                                                              "method": method}]}}]}


def page(index, cards):
    # An empty page: the game builds its cards from the page template when it first shows it,
    # and turns off the ones past `cards` (a short last page).
    return {"name": f"Page{index + 1}",
            "transform": rect(anchorMin=[0, 0.5], anchorMax=[0, 0.5], pivot=[0, 0.5], anchoredPosition=[PAGE_W * index, 0],
                              sizeDelta=[PAGE_W, PAGE_H]),
            "components": [{"type": "CardPage", "fields": {"m_Mould": "UI/Stages/CardPage", "m_Count": cards}}]}


def scene(levels):
    pages = max(1, math.ceil(levels / PER_PAGE))
    content = {"id": 21, "name": "Content",
               "transform": rect(anchorMin=[0, 0.5], anchorMax=[0, 0.5], pivot=[0, 0.5], sizeDelta=[PAGE_W * pages, PAGE_H]),
               "children": [page(i, min(PER_PAGE, levels - i * PER_PAGE)) for i in range(pages)]}
    pager = {"id": 20, "name": "Pager",
             "transform": rect(anchoredPosition=[0, -20], sizeDelta=[PAGE_W, PAGE_H]),
             "components": [image(None, True, "#FFFFFF00"), {"type": "RectMask2D"},
                            {"type": "KDPageView", "fields": {"m_Content": {"ref": 21}, "m_Vertical": False,
                                                              "m_MovementType": "Unrestricted", "m_Inertia": False,
                                                              "pageIndicator": {"ref": 30}, "autoInit": False}}],
             "children": [content]}
    safe = {"name": "Safe", "transform": rect(anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
            "components": [{"type": "KDLayoutSafeArea"}],
            "children": [
                {"name": "Header",
                 "transform": rect(anchorMin=[0.5, 1], anchorMax=[0.5, 1], pivot=[0.5, 1], anchoredPosition=[0, -30],
                                   sizeDelta=[360, 96]),
                 "components": [image("UI/Stages/Header")],
                 "children": [{"name": "Title",
                               "transform": rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[0, 14], offsetMax=[0, -4]),
                               "components": words("Stages", "ステージ", "스테이지", "关卡", "關卡", 44, "#E0703AFF")}]},
                button("HomeBtn", "UI/Stages/HomeBtn", [0, 1], [24, -24], "ClickHome"),
                button("AchievementBtn", "UI/Stages/AchievementBtn", [1, 1], [-24, -24], "ClickAchievement"),
                pager,
                {"id": 30, "name": "Dots",
                 "transform": rect(anchorMin=[0.5, 0], anchorMax=[0.5, 0], pivot=[0.5, 0.5], anchoredPosition=[0, 100],
                                   sizeDelta=[240, 24]),
                 "components": [{"type": "KDPageIndicator", "fields": {"defaultState": "UI/Framework/Dot",
                                                                       "selectedState": "UI/Framework/DotOn", "space": 14}}]},
                {"name": "AchievementDock", "template": "UI/Stages/AchievementCard"}]}
    root = {"id": 1, "name": "StageScene", "transform": rect(anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
            "components": [{"type": "CardStageScene", "fields": {"m_KDPageView": {"ref": 20}}}],
            "children": [{"name": "Background", "transform": rect(anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
                          "components": [image("UI/Welcome/Background")]}, safe]}
    return {"objects": [
        {"id": 2, "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
         "components": [{"type": "Camera", "id": 3, "fields": {"m_OrthographicSize": 5.68, "m_BackgroundColor": "#BFE6F7FF"}}]},
        {"id": 4, "name": "Canvas", "layer": "UI", "transform": {"type": "RectTransform"},
         "components": [{"type": "CanvasScaler", "fields": {"m_UiScaleMode": "ScaleWithScreenSize",
                                                            "m_ReferenceResolution": [640, 1136], "m_MatchWidthOrHeight": 0}},
                        {"type": "KDCanvasMatch"},
                        {"type": "Canvas", "fields": {"m_RenderMode": "ScreenSpaceCamera", "m_Camera": {"ref": 3},
                                                      "m_SortingLayerName": "Default", "m_SortingOrder": 0}},
                        {"type": "GraphicRaycaster"}],
         "children": [root]}]}


def main():
    levels = json.loads((ROOT / "Configs/LevelCfg.json").read_text(encoding="utf-8"))
    out = ROOT / "Scenes/StageScene.scene.json"
    out.write_text(json.dumps(scene(len(levels)), ensure_ascii=False, indent=1) + "\n", encoding="utf-8")
    print(f"{out.relative_to(ROOT.parent)}: {len(levels)} levels")


if __name__ == "__main__":
    main()
