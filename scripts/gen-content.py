#!/usr/bin/env python3
"""Writes the run scene's content: project.json, assets/*.json, scenes/SampleScene.json and
templates/*.json under content/. The committed JSON is what the game reads; edit this script and
run it again (python3 scripts/gen-content.py) rather than editing the JSON by hand.

The look: low-poly, flat-shaded, bright. Obstacles are red/orange and angular; pickups glow and
float; the track takes its colours from one palette atlas per run."""
import colorsys
import json
import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")


def hsv(h, s, v):
    r, g, b = colorsys.hsv_to_rgb(h % 1.0, s, v)
    return [round(r, 3), round(g, 3), round(b, 3)]


def write(rel, doc):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


# ----- object helpers -------------------------------------------------------------------------

def obj(name, *, tag=None, active=None, position=None, rotation=None, scale=None,
        components=None, behaviours=None, children=None, template=None, generate=None):
    o = {"name": name}
    if template:
        o["template"] = template
    if tag:
        o["tag"] = tag
    if active is False:
        o["active"] = False
    if position is not None:
        o["position"] = [round(v, 3) for v in position]
    if rotation is not None:
        o["rotation"] = rotation
    if scale is not None:
        o["scale"] = scale if isinstance(scale, (int, float)) else [round(v, 3) for v in scale]
    if components:
        o["components"] = components
    if behaviours:
        o["behaviours"] = behaviours
    if children:
        o["children"] = children
    if generate:
        o["generate"] = generate
    return o


def mr(mesh, material, cast=True):
    c = {"type": "MeshRenderer", "mesh": mesh, "material": material}
    if not cast:
        c["castShadow"] = False
    return c


def box_trigger(size, center=(0, 0, 0)):
    return {"type": "BoxCollider", "size": list(size), "center": list(center), "trigger": True}


def sphere_trigger(radius, center=(0, 0, 0)):
    return {"type": "SphereCollider", "radius": radius, "center": list(center), "trigger": True}


def beh(kind, **fields):
    b = {"type": kind}
    if fields:
        b["fields"] = fields
    return b


def part(kind, position=(0, 0, 0), rotation=None, scale=None, **keys):
    p = {"kind": kind, "position": [round(v, 3) for v in position]}
    if rotation is not None:
        p["rotation"] = rotation
    if scale is not None:
        p["scale"] = scale
    p.update(keys)
    return p


def compound(*parts):
    return {"kind": "compound", "parts": list(parts)}


# ----- textures -------------------------------------------------------------------------------

def palette(rows):
    """rows: five (hue, saturation) pairs, bottom row first; columns run dark to light."""
    colors = []
    for hue, sat in rows:
        for c in range(5):
            v = 0.48 + 0.1 * c
            s = sat * (1.0 - 0.12 * c)
            colors.append(hsv(hue, s, v))
    return {"kind": "palette", "columns": 5, "rows": 5, "colors": colors}


TEXTURES = {
    # Ground palettes: any of the 25 tiles must look right on a floor, a rock or a fence.
    "PaletteMeadow": palette([(0.28, 0.55), (0.22, 0.5), (0.36, 0.45), (0.09, 0.45), (0.12, 0.35)]),
    "PaletteCanyon": palette([(0.04, 0.5), (0.08, 0.55), (0.11, 0.4), (0.98, 0.35), (0.2, 0.3)]),
    "PaletteTundra": palette([(0.55, 0.3), (0.6, 0.2), (0.48, 0.25), (0.58, 0.06), (0.7, 0.2)]),
    "PaletteCandy": palette([(0.92, 0.35), (0.42, 0.35), (0.15, 0.4), (0.75, 0.3), (0.06, 0.35)]),
    # Skies.
    "SkyDay": {"kind": "gradient", "width": 1, "height": 64,
               "top": [0.22, 0.5, 0.92], "bottom": [0.78, 0.9, 1.0]},
    "SkyDusk": {"kind": "gradient", "width": 1, "height": 64,
                "top": [0.32, 0.3, 0.68], "bottom": [1.0, 0.74, 0.52]},
    "SkyMint": {"kind": "gradient", "width": 1, "height": 64,
                "top": [0.16, 0.56, 0.72], "bottom": [0.82, 0.98, 0.9]},
    "SkyCandy": {"kind": "gradient", "width": 1, "height": 64,
                 "top": [0.5, 0.56, 1.0], "bottom": [1.0, 0.84, 0.92]},
    # Shirt patterns for the runner: light, so the shirt's own colour shows through.
    "ShirtPlain": {"kind": "solid", "width": 4, "height": 4, "color": [1, 1, 1]},
    "ShirtStripes": {"kind": "stripes", "colors": [[1, 1, 1], [0.72, 0.72, 0.72]], "count": 6},
    "ShirtPinstripe": {"kind": "stripes", "colors": [[1, 1, 1], [1, 1, 1], [1, 1, 1], [0.55, 0.55, 0.55]],
                       "count": 16, "direction": "vertical"},
    "ShirtChecker": {"kind": "checker", "colors": [[1, 1, 1], [0.78, 0.78, 0.78]], "cells": 4},
    "ShirtNoise": {"kind": "noise", "color": [0.92, 0.92, 0.92], "amount": 0.12, "seed": 7},
    "ShirtSash": {"kind": "stripes", "colors": [[1, 1, 1], [1, 0.92, 0.45], [1, 1, 1]], "count": 3},
    # Props.
    "Planks": {"kind": "stripes", "colors": [[1, 0.62, 0.25], [0.88, 0.46, 0.16]], "count": 5},
    "HazardStripes": {"kind": "stripes", "colors": [[0.9, 0.12, 0.1], [1, 0.95, 0.9]], "count": 6,
                      "direction": "vertical"},
    "Bark": {"kind": "stripes", "colors": [[0.5, 0.33, 0.2], [0.42, 0.27, 0.16]], "count": 4,
             "direction": "vertical"},
}

# ----- materials ------------------------------------------------------------------------------

def lit(color, emission=None, texture=None, scale=None):
    m = {"shader": "lit", "color": color}
    if emission:
        m["emission"] = emission
    if texture:
        slot = {"texture": texture}
        if scale:
            slot["scale"] = scale
        m["textures"] = {"_MainTex": slot}
    return m


def glow(color, strength=0.55):
    return lit(color, emission=[round(c * strength, 3) for c in color])


MATERIALS = {
    # The run's diffuse palettes; the dressing picks one 0.2 x 0.2 tile by offset.
    "DiffuseMeadow": lit([1, 1, 1], texture="PaletteMeadow", scale=[0.2, 0.2]),
    "DiffuseCanyon": lit([1, 1, 1], texture="PaletteCanyon", scale=[0.2, 0.2]),
    "DiffuseTundra": lit([1, 1, 1], texture="PaletteTundra", scale=[0.2, 0.2]),
    "DiffuseCandy": lit([1, 1, 1], texture="PaletteCandy", scale=[0.2, 0.2]),
    # Skies.
    "SkyDay": {"shader": "sky", "color": [1, 1, 1], "textures": {"_MainTex": {"texture": "SkyDay"}}},
    "SkyDusk": {"shader": "sky", "color": [1, 1, 1], "textures": {"_MainTex": {"texture": "SkyDusk"}}},
    "SkyMint": {"shader": "sky", "color": [1, 1, 1], "textures": {"_MainTex": {"texture": "SkyMint"}}},
    "SkyCandy": {"shader": "sky", "color": [1, 1, 1], "textures": {"_MainTex": {"texture": "SkyCandy"}}},
    # Tree foliage: one per run.
    "LeavesGreen": lit(hsv(0.3, 0.62, 0.62)),
    "LeavesSpring": lit(hsv(0.24, 0.6, 0.78)),
    "LeavesAutumn": lit(hsv(0.07, 0.75, 0.9)),
    "LeavesBlossom": lit(hsv(0.93, 0.35, 0.98)),
    "LeavesTeal": lit(hsv(0.43, 0.55, 0.5)),
    # Fixed scenery colours.
    "Soil": lit(hsv(0.07, 0.45, 0.4)),
    "KerbWhite": lit([0.95, 0.95, 0.92]),
    "TrunkBrown": lit([1, 1, 1], texture="Bark"),
    "Grass": lit(hsv(0.27, 0.6, 0.6)),
    "Sand": lit(hsv(0.11, 0.35, 0.92)),
    "Snow": lit([0.93, 0.96, 1.0]),
    "Ice": glow(hsv(0.53, 0.35, 0.95), 0.25),
    "Leaf": lit(hsv(0.06, 0.8, 0.88)),
    "Mushroom": lit(hsv(0.0, 0.75, 0.85)),
    "Pebble": lit(hsv(0.6, 0.08, 0.62)),
    "Shell": lit(hsv(0.04, 0.25, 0.98)),
    "RoofRed": lit(hsv(0.01, 0.65, 0.7)),
    "DoorDark": lit([0.22, 0.15, 0.1]),
    "Wood": lit(hsv(0.08, 0.55, 0.6)),
    "Stem": lit(hsv(0.3, 0.7, 0.5)),
    "PetalWhite": lit([1, 1, 1]),
    "PetalRed": lit(hsv(0.99, 0.75, 0.95)),
    "PetalYellow": lit(hsv(0.14, 0.8, 1.0)),
    "PetalBlue": lit(hsv(0.62, 0.55, 0.95)),
    "PetalPink": lit(hsv(0.9, 0.45, 1.0)),
    "PetalViolet": lit(hsv(0.78, 0.5, 0.85)),
    "FlowerCentre": lit(hsv(0.12, 0.9, 0.95)),
    "Cloud": {"shader": "unlit", "color": [1, 1, 1]},
    "CloudShade": {"shader": "unlit", "color": [0.9, 0.93, 1.0]},
    "Pedestal": lit(hsv(0.6, 0.1, 0.75)),
    "Water": lit(hsv(0.54, 0.55, 0.85), emission=hsv(0.54, 0.6, 0.2)),
    "Bush": lit(hsv(0.31, 0.6, 0.45)),
    "IslandRock": lit(hsv(0.08, 0.3, 0.55)),
    # Obstacles: warm, saturated, angular.
    "CrateOrange": lit([1, 1, 1], texture="Planks"),
    "CrateFrame": lit(hsv(0.05, 0.7, 0.35)),
    "RockDark": lit(hsv(0.75, 0.25, 0.38)),
    "SpikeRed": glow(hsv(0.0, 0.85, 0.95), 0.3),
    "Hazard": lit([1, 1, 1], texture="HazardStripes"),
    "PostDark": lit([0.2, 0.2, 0.24]),
    "BarrelRed": lit(hsv(0.99, 0.8, 0.8)),
    "BandYellow": glow(hsv(0.13, 0.9, 1.0), 0.3),
    # Pickups glow so they read against any floor.
    "FruitApple": glow(hsv(0.0, 0.85, 0.95)),
    "FruitOrange": glow(hsv(0.07, 0.9, 1.0)),
    "FruitPear": glow(hsv(0.22, 0.75, 0.85)),
    "FruitBanana": glow(hsv(0.14, 0.85, 1.0)),
    "FruitGrape": glow(hsv(0.8, 0.6, 0.75)),
    "FruitMelon": glow(hsv(0.33, 0.8, 0.6)),
    "FruitCherry": glow(hsv(0.97, 0.9, 0.8)),
    "FruitLime": glow(hsv(0.27, 0.85, 0.9)),
    "FruitStrawberry": glow(hsv(0.99, 0.8, 1.0)),
    "FruitLeaf": lit(hsv(0.32, 0.8, 0.55)),
    "GemCyan": glow(hsv(0.5, 0.7, 1.0), 0.7),
    "GemBlue": glow(hsv(0.6, 0.75, 1.0), 0.7),
    "GemViolet": glow(hsv(0.77, 0.6, 1.0), 0.7),
    "GemPink": glow(hsv(0.9, 0.55, 1.0), 0.7),
    "GemGreen": glow(hsv(0.38, 0.7, 1.0), 0.7),
    "GemGold": glow(hsv(0.12, 0.85, 1.0), 0.9),
    # Hazards: the enemies wear cold purples and greens, so they never pass for a pickup or a
    # crate; the moving obstacles take the obstacle colours with a blue trim.
    "EnemySkin": lit(hsv(0.33, 0.55, 0.55)),
    "EnemyCloth": lit(hsv(0.76, 0.6, 0.45)),
    "EnemyEye": glow(hsv(0.15, 0.9, 1.0), 0.9),
    "FlyerBody": lit(hsv(0.8, 0.55, 0.5)),
    "FlyerWing": lit(hsv(0.72, 0.35, 0.75)),
    "FlyerEye": glow(hsv(0.98, 0.9, 1.0), 0.9),
    "Boulder": lit(hsv(0.08, 0.25, 0.5)),
    "RocketBody": lit(hsv(0.58, 0.12, 0.92)),
    "RocketFin": glow(hsv(0.58, 0.8, 1.0), 0.4),
    "FireworkBody": lit(hsv(0.0, 0.7, 0.85)),
    "FireworkFin": glow(hsv(0.13, 0.9, 1.0), 0.5),
    "PatrolBlue": glow(hsv(0.6, 0.8, 0.95), 0.35),
    "TotemWood": lit(hsv(0.07, 0.6, 0.55)),
    # Projectiles and effects.
    "BulletCore": {"shader": "unlit", "color": [1.0, 0.95, 0.7]},
    "StarGold": {"shader": "unlit", "color": [1.0, 0.85, 0.25]},
    "Charcoal": lit([0.16, 0.12, 0.1]),
    # The runner: one material per kind of part; each character tints its own copies.
    "CharacterCloth": lit([1, 1, 1]),
    "CharacterSkin": lit([1, 1, 1]),
    "CharacterDark": lit([0.1, 0.1, 0.12]),
    "CharacterShiny": lit([1, 1, 1], emission=[0.25, 0.2, 0.05]),
}

# ----- meshes ---------------------------------------------------------------------------------

SEG_W, SEG_L = 70.0, 100.0  # a segment: 70 wide, 100 long; its top is at the segment's y


def kerb_blocks(first):
    # Ten-unit blocks, every other one, so two kerb objects make a two-colour kerb.
    return compound(*[part("box", (0, 0.15, -45 + 10 * i), size=[1.6, 0.3, 10])
                      for i in range(first, 10, 2)])


MESHES = {
    # Floors are subdivided along z so the curved-world bend stays smooth over 100 units.
    "FloorLane": {"kind": "plane", "size": [10, 1, SEG_L], "segments": [1, 10]},
    "FloorBand": {"kind": "plane", "size": [SEG_W, 1, 25], "segments": [7, 3]},
    "FloorFull": {"kind": "plane", "size": [SEG_W, 1, SEG_L], "segments": [7, 10]},
    "FloorPath": {"kind": "plane", "size": [10, 1, SEG_L], "segments": [1, 10], "offset": [0, 0.02, 0]},
    "Water": {"kind": "plane", "size": [320, 1, SEG_L], "segments": [8, 10]},
    "Hill": {"kind": "rock", "size": [46, 34, 70], "seed": 91, "subdivisions": 1, "jitter": 0.35},
    "HillSmall": {"kind": "rock", "size": [30, 20, 44], "seed": 93, "subdivisions": 1, "jitter": 0.35},
    "Bush": compound(part("rock", (0, 0.45, 0), size=[1.3, 1.0, 1.2], seed=101, jitter=0.2),
                     part("rock", (0.6, 0.35, 0.2), size=[0.9, 0.7, 0.8], seed=102, jitter=0.2)),
    "SegmentCliffs": compound(
        part("plane", (-SEG_W / 2, -3, 0), rotation=[0, 0, 90], size=[6, 1, SEG_L], segments=[1, 10]),
        part("plane", (SEG_W / 2, -3, 0), rotation=[0, 0, -90], size=[6, 1, SEG_L], segments=[1, 10])),
    "KerbA": kerb_blocks(0),
    "KerbB": kerb_blocks(1),
    # Trees: the root mesh is the foliage (it takes the run's tree material), the trunk a child.
    "PineFoliage": compound(
        part("cone", (0, 2.2, 0), size=[2.6, 2.0, 2.6], segments=7),
        part("cone", (0, 3.3, 0), size=[2.0, 1.8, 2.0], segments=7),
        part("cone", (0, 4.3, 0), size=[1.3, 1.5, 1.3], segments=7)),
    "PineTrunk": {"kind": "cylinder", "size": [0.45, 1.6, 0.45], "offset": [0, 0.8, 0], "segments": 6},
    "OakFoliage": compound(
        part("rock", (0, 3.2, 0), size=[3.2, 2.6, 3.2], seed=3, jitter=0.15),
        part("rock", (0.9, 2.6, 0.4), size=[1.8, 1.5, 1.8], seed=5, jitter=0.15),
        part("rock", (-0.8, 2.7, -0.5), size=[1.7, 1.4, 1.7], seed=9, jitter=0.15)),
    "OakTrunk": {"kind": "cylinder", "size": [0.6, 2.4, 0.6], "offset": [0, 1.2, 0], "segments": 6,
                 "taper": 0.7},
    "PoplarFoliage": {"kind": "capsule", "size": [2.6, 4.4, 2.6], "offset": [0, 3.5, 0], "radius": 0.3,
                      "segments": 7, "rings": 3},
    "PoplarTrunk": {"kind": "cylinder", "size": [0.3, 1.6, 0.3], "offset": [0, 0.8, 0], "segments": 5},
    # Each frond: an inner part that rises a little and an outer part that droops.
    "PalmFronds": compound(*[p for a in range(0, 360, 60) for p in (
        part("box", (math.sin(math.radians(a)) * 0.7, 4.3, math.cos(math.radians(a)) * 0.7),
             rotation=[-10, a, 0], size=[0.55, 0.08, 1.4]),
        part("box", (math.sin(math.radians(a)) * 1.85, 4.05, math.cos(math.radians(a)) * 1.85),
             rotation=[35, a, 0], size=[0.45, 0.07, 1.2]))]),
    "PalmTrunk": compound(*[
        part("cylinder", (0.06 * i * i, 0.35 + 0.7 * i, 0), rotation=[0, 0, -4 * i],
             size=[0.4 - 0.03 * i, 0.72, 0.4 - 0.03 * i], segments=6) for i in range(6)]),
    # Flowers: the root is the stem, reaching down so that it meets the ground at size 2.
    "FlowerStem": {"kind": "cylinder", "size": [0.04, 0.6, 0.04], "offset": [0, -0.3, 0], "segments": 4},
    "DaisyPetals": compound(*[
        part("box", (math.sin(math.radians(a)) * 0.1, 0, math.cos(math.radians(a)) * 0.1),
             rotation=[0, a, 0], size=[0.08, 0.02, 0.16]) for a in range(0, 360, 45)]),
    "TulipCup": compound(part("cone", (0, 0.08, 0), rotation=[180, 0, 0], size=[0.26, 0.28, 0.26], segments=6)),
    "BellCup": {"kind": "cone", "size": [0.24, 0.2, 0.24], "offset": [0, -0.02, 0], "segments": 6},
    "FlowerCentre": {"kind": "sphere", "size": 0.07, "segments": 6, "rings": 3},
    "FlowerLeaf": {"kind": "box", "size": [0.14, 0.015, 0.05], "offset": [0.07, -0.25, 0]},
    # Clouds: puffs of merged low-poly blobs.
    "CloudPuffy": compound(
        part("rock", (0, 0, 0), size=[3.0, 1.6, 2.0], seed=11, jitter=0.1),
        part("rock", (1.4, -0.2, 0.2), size=[2.0, 1.2, 1.6], seed=12, jitter=0.1),
        part("rock", (-1.5, -0.25, -0.1), size=[2.2, 1.1, 1.5], seed=13, jitter=0.1)),
    "CloudLong": compound(*[
        part("rock", (1.3 * i - 3.2, 0.15 * math.sin(i * 1.7), 0.2 * math.cos(i)),
             size=[2.0, 1.0 + 0.2 * (i % 2), 1.4], seed=20 + i, jitter=0.1) for i in range(6)]),
    "CloudSmall": compound(
        part("rock", (0, 0, 0), size=[1.8, 1.1, 1.4], seed=31, jitter=0.12),
        part("rock", (0.9, -0.15, 0), size=[1.2, 0.8, 1.0], seed=32, jitter=0.12)),
    # Obstacles span y -1.2 .. 1.3 around their pivot: placed 1.2 up, they stand on the ground at
    # any size and sink into it as they grow.
    "CrateBody": {"kind": "box", "size": [1.4, 2.5, 1.4], "offset": [0, 0.05, 0]},
    "CrateFrame": compound(
        *[part("box", (x, 0.05, z), size=[0.22, 2.54, 0.22]) for x in (-0.62, 0.62) for z in (-0.62, 0.62)],
        part("box", (0, 1.22, 0), size=[1.48, 0.18, 1.48]),
        part("box", (0, 0.05, 0), size=[1.46, 0.14, 1.46]),
        part("box", (0, -1.1, 0), size=[1.48, 0.18, 1.48])),
    "SpikeRockBody": {"kind": "rock", "size": [1.9, 2.6, 1.9], "seed": 41, "subdivisions": 1, "jitter": 0.3},
    "SpikeRockSpikes": compound(
        part("cone", (0, 1.45, 0), size=[0.45, 0.9, 0.45], segments=5),
        part("cone", (0.75, 0.6, 0.2), rotation=[0, 0, -60], size=[0.35, 0.8, 0.35], segments=5),
        part("cone", (-0.7, 0.7, -0.3), rotation=[0, 0, 55], size=[0.35, 0.8, 0.35], segments=5),
        part("cone", (0.1, 0.5, 0.78), rotation=[60, 0, 0], size=[0.35, 0.8, 0.35], segments=5),
        part("cone", (-0.2, 0.4, -0.78), rotation=[-60, 0, 0], size=[0.35, 0.8, 0.35], segments=5)),
    "BarrierBoards": compound(
        part("box", (0, 0.85, 0), size=[2.6, 0.55, 0.2]),
        part("box", (0, -0.05, 0), size=[2.6, 0.55, 0.2])),
    "BarrierPosts": compound(
        part("box", (-1.15, 0.05, 0), size=[0.22, 2.5, 0.3]),
        part("box", (1.15, 0.05, 0), size=[0.22, 2.5, 0.3])),
    "BarrelBody": {"kind": "cylinder", "size": [1.3, 2.5, 1.3], "offset": [0, 0.05, 0], "segments": 10},
    "BarrelBands": compound(
        part("cylinder", (0, 0.9, 0), size=[1.36, 0.2, 1.36], segments=10),
        part("cylinder", (0, -0.3, 0), size=[1.36, 0.2, 1.36], segments=10),
        part("cone", (0, 1.55, 0), size=[0.3, 0.5, 0.3], segments=5)),
    # Pickups.
    "FruitRound": {"kind": "sphere", "size": 0.7, "segments": 9, "rings": 6},
    "FruitPear": compound(part("sphere", (0, -0.1, 0), size=0.62, segments=9, rings=6),
                          part("sphere", (0, 0.22, 0), size=0.4, segments=8, rings=5)),
    "FruitBanana": compound(*[
        part("capsule", (0.32 * math.sin(math.radians(a)), -0.32 * math.cos(math.radians(a)) + 0.2, 0),
             rotation=[0, 0, a], size=[0.22, 0.42, 0.22], radius=0.5, segments=6, rings=2)
        for a in (-50, -20, 10, 40)]),
    "FruitGrapes": compound(*[part("sphere", p, size=0.26, segments=6, rings=4) for p in [
        (0, 0.2, 0), (-0.15, 0.1, 0.08), (0.15, 0.1, 0.08), (0, 0.05, -0.14), (-0.08, -0.08, 0.1),
        (0.08, -0.08, 0.1), (0, -0.2, 0), (-0.14, -0.05, -0.08), (0.14, -0.05, -0.08)]]),
    "FruitMelon": {"kind": "sphere", "size": [0.95, 0.8, 0.8], "segments": 10, "rings": 6},
    "FruitCherries": compound(part("sphere", (-0.16, -0.1, 0), size=0.36, segments=8, rings=5),
                              part("sphere", (0.17, -0.14, 0.05), size=0.36, segments=8, rings=5)),
    "FruitStrawberry": {"kind": "cone", "size": [0.55, 0.7, 0.55], "segments": 8, "offset": [0, 0, 0]},
    "FruitStalk": compound(part("cylinder", (0, 0.38, 0), size=[0.05, 0.2, 0.05], segments=4),
                           part("box", (0.1, 0.42, 0), rotation=[0, 0, -25], size=[0.2, 0.03, 0.1])),
    "FruitCluster": compound(part("sphere", (-0.36, 0, 0), size=0.62, segments=8, rings=5),
                             part("sphere", (0.36, 0, 0.05), size=0.62, segments=8, rings=5),
                             part("sphere", (0, 0.45, -0.05), size=0.62, segments=8, rings=5)),
    "GemOcta": {"kind": "sphere", "size": [0.7, 0.95, 0.7], "segments": 4, "rings": 2},
    "GemCube": compound(part("box", (0, 0, 0), rotation=[45, 0, 35], size=0.5)),
    "GemCrystal": compound(part("cylinder", (0, 0, 0), size=[0.45, 0.6, 0.45], segments=6),
                           part("cone", (0, 0.5, 0), size=[0.45, 0.4, 0.45], segments=6),
                           part("cone", (0, -0.5, 0), rotation=[180, 0, 0], size=[0.45, 0.4, 0.45], segments=6)),
    "GemDiamond": compound(part("cone", (0, 0.15, 0), size=[0.75, 0.3, 0.75], segments=8),
                           part("cone", (0, -0.25, 0), rotation=[180, 0, 0], size=[0.75, 0.5, 0.75], segments=8)),
    "GemRing": {"kind": "torus", "size": [0.7, 0.7, 0.7], "tube": 0.12, "segments": 12, "sides": 5},
    "GemStar": compound(*[part("cone", (0.25 * math.sin(math.radians(a)), 0.25 * math.cos(math.radians(a)), 0),
                               rotation=[0, 0, -a], size=[0.22, 0.4, 0.16], segments=4)
                          for a in range(0, 360, 72)]),
    "GemBig": compound(part("cylinder", (0, 0, 0), size=[0.8, 1.2, 0.8], segments=6),
                       part("cone", (0, 0.95, 0), size=[0.8, 0.7, 0.8], segments=6),
                       part("cone", (0, -0.95, 0), rotation=[180, 0, 0], size=[0.8, 0.7, 0.8], segments=6)),
    "Pedestal": compound(part("cylinder", (0, 0.4, 0), size=[1.1, 0.8, 1.1], segments=6, taper=0.75),
                         part("cylinder", (0, 0.85, 0), size=[1.3, 0.12, 1.3], segments=6)),
    # Environment pieces; each sits on its pivot.
    "RockCluster": compound(
        part("rock", (0, 0.45, 0), size=[1.4, 1.0, 1.2], seed=51, jitter=0.25),
        part("rock", (0.9, 0.3, 0.3), size=[0.9, 0.7, 0.8], seed=52, jitter=0.25),
        part("rock", (-0.7, 0.25, -0.4), size=[0.7, 0.55, 0.7], seed=53, jitter=0.25)),
    "FenceRails": compound(part("box", (0, 0.75, 0), size=[3.0, 0.14, 0.08]),
                           part("box", (0, 0.4, 0), size=[3.0, 0.14, 0.08])),
    "FencePosts": compound(*[part("box", (x, 0.5, 0), size=[0.16, 1.0, 0.16]) for x in (-1.4, -0.47, 0.47, 1.4)]),
    "HutWalls": {"kind": "box", "size": [2.2, 1.6, 2.0], "offset": [0, 0.8, 0]},
    "HutRoof": {"kind": "cone", "size": [3.2, 1.3, 3.0], "offset": [0, 2.25, 0], "segments": 4},
    "HutDoor": {"kind": "box", "size": [0.6, 1.0, 0.06], "offset": [0, 0.5, -1.01]},
    "LogPile": compound(*[part("cylinder", (x, y, 0), rotation=[90, 0, 0], size=[0.45, 1.8, 0.45], segments=6)
                          for x, y in [(-0.45, 0.22), (0.0, 0.22), (0.45, 0.22), (-0.22, 0.6), (0.22, 0.6), (0, 0.97)]]),
    # Climate dressing along the edges.
    "GrassTuft": compound(*[part("cone", (0.25 * math.sin(a), 0.25, 0.25 * math.cos(a)),
                                 rotation=[12 * math.cos(a), 0, 12 * math.sin(a)], size=[0.2, 0.6, 0.2], segments=3)
                            for a in (0.0, 2.1, 4.2, 1.0, 3.1)]),
    "SandMound": {"kind": "sphere", "size": [3.0, 0.6, 2.2], "segments": 8, "rings": 4},
    "ShellPiece": {"kind": "cone", "size": [0.4, 0.2, 0.4], "offset": [0, 0.1, 0], "segments": 6},
    "SnowDrift": {"kind": "rock", "size": [3.2, 0.7, 2.4], "seed": 61, "jitter": 0.2},
    "IceShard": compound(part("cylinder", (0, 0.5, 0), size=[0.3, 1.0, 0.3], segments=5, taper=0.0),
                         part("cylinder", (0.3, 0.35, 0.1), rotation=[0, 0, -20], size=[0.22, 0.7, 0.22],
                              segments=5, taper=0.0)),
    "LeafPile": {"kind": "rock", "size": [2.0, 0.45, 1.6], "seed": 71, "jitter": 0.3},
    "MushroomCap": {"kind": "sphere", "size": [0.7, 0.4, 0.7], "offset": [0, 0.5, 0], "segments": 8, "rings": 4},
    "MushroomStalk": {"kind": "cylinder", "size": [0.2, 0.5, 0.2], "offset": [0, 0.25, 0], "segments": 6},
    "Pebbles": compound(*[part("rock", (x, 0.12, z), size=[0.5, 0.3, 0.4], seed=80 + i, jitter=0.3)
                          for i, (x, z) in enumerate([(0, 0), (0.6, 0.3), (-0.5, 0.4), (0.2, -0.6)])]),
    # Hazards. Enemies face +z and stand on their pivot, about two units tall; their throwing
    # arm is a child mesh whose pivot is the shoulder.
    "EnemyBody": compound(part("capsule", (0, 0.85, 0), size=[1.0, 1.3, 0.8], radius=0.45, segments=7, rings=3),
                          part("box", (-0.22, 0.2, 0), size=[0.28, 0.45, 0.32]),
                          part("box", (0.22, 0.2, 0), size=[0.28, 0.45, 0.32])),
    "EnemyHead": compound(part("sphere", (0, 1.78, 0), size=[0.75, 0.65, 0.7], segments=8, rings=5),
                          part("cone", (-0.28, 2.12, 0), rotation=[0, 0, 25], size=[0.16, 0.35, 0.16], segments=4),
                          part("cone", (0.28, 2.12, 0), rotation=[0, 0, -25], size=[0.16, 0.35, 0.16], segments=4)),
    "EnemyEyes": compound(part("sphere", (-0.14, 1.84, 0.3), size=0.13, segments=5, rings=3),
                          part("sphere", (0.14, 1.84, 0.3), size=0.13, segments=5, rings=3)),
    "EnemyArm": compound(part("box", (0, -0.35, 0), size=[0.22, 0.75, 0.22]),
                         part("rock", (0, -0.8, 0.05), size=[0.38, 0.38, 0.38], seed=141, jitter=0.2)),
    "FlyerBody": compound(part("sphere", (0, 0, 0), size=[0.9, 0.7, 1.2], segments=8, rings=5),
                          part("cone", (0, -0.05, 0.75), rotation=[90, 0, 0], size=[0.25, 0.4, 0.25], segments=5),
                          part("cone", (0, 0.1, -0.75), rotation=[-70, 0, 0], size=[0.5, 0.6, 0.2], segments=4)),
    "FlyerWing": {"kind": "box", "size": [1.4, 0.06, 0.7], "offset": [0.75, 0, 0]},
    "FlyerEyes": compound(part("sphere", (-0.18, 0.12, 0.5), size=0.16, segments=5, rings=3),
                          part("sphere", (0.18, 0.12, 0.5), size=0.16, segments=5, rings=3)),
    "Boulder": {"kind": "rock", "size": [1.0, 1.0, 1.0], "seed": 151, "subdivisions": 1, "jitter": 0.2},
    "RocketBody": compound(part("capsule", (0, 0, 0), rotation=[90, 0, 0], size=[0.45, 1.5, 0.45], radius=0.5,
                                segments=8, rings=2),
                           part("cone", (0, 0, 0.95), rotation=[90, 0, 0], size=[0.45, 0.5, 0.45], segments=8)),
    "RocketFins": compound(*[part("box", (0.3 * math.sin(math.radians(a)), 0.3 * math.cos(math.radians(a)), -0.55),
                                  rotation=[0, 0, -a], size=[0.05, 0.35, 0.4]) for a in (0, 90, 180, 270)]),
    # A totem spans the obstacles' height (y -1.2 .. 1.3 around its pivot).
    "TotemBody": compound(part("cylinder", (0, -0.45, 0), size=[1.2, 1.5, 1.2], segments=6),
                          part("cylinder", (0, 0.75, 0), size=[1.0, 1.1, 1.0], segments=6)),
    "TotemFace": compound(part("box", (0, 0.9, 0.5), size=[0.7, 0.18, 0.12]),
                          part("box", (0, 0.55, 0.5), size=[0.4, 0.15, 0.12]),
                          part("cone", (0, 1.45, 0), size=[0.6, 0.35, 0.6], segments=6)),
    "PatrolBands": compound(part("box", (0, 0.05, 0.72), size=[1.44, 0.3, 0.04]),
                            part("box", (0, 0.05, -0.72), size=[1.44, 0.3, 0.04]),
                            part("box", (0.72, 0.05, 0), size=[0.04, 0.3, 1.44]),
                            part("box", (-0.72, 0.05, 0), size=[0.04, 0.3, 1.44])),
    "SpikeBall": compound(part("sphere", (0, 0.05, 0), size=1.6, segments=8, rings=5),
                          *[part("cone", (0.8 * math.sin(math.radians(a)) * math.cos(math.radians(b)),
                                          0.05 + 0.8 * math.sin(math.radians(b)),
                                          0.8 * math.cos(math.radians(a)) * math.cos(math.radians(b))),
                                 rotation=[90 - b, a, 0], size=[0.3, 0.5, 0.3], segments=4)
                            for a in range(0, 360, 72) for b in (-35, 35)],
                          part("cone", (0, 0.9, 0), size=[0.3, 0.5, 0.3], segments=4),
                          part("cone", (0, -0.8, 0), rotation=[180, 0, 0], size=[0.3, 0.5, 0.3], segments=4)),
    # Projectiles and effects.
    "BulletBall": {"kind": "sphere", "size": 0.55, "segments": 8, "rings": 5},
    "StarShot": compound(*[part("cone", (0.45 * math.sin(math.radians(a)), 0.45 * math.cos(math.radians(a)), 0),
                                rotation=[0, 0, -a], size=[0.45, 0.8, 0.3], segments=4)
                           for a in range(0, 360, 72)], part("sphere", (0, 0, 0), size=0.6, segments=6, rings=4)),
    "Embers": compound(*[part("cylinder", (0.35 * math.sin(math.radians(a)), 0.15, 0.35 * math.cos(math.radians(a))),
                              rotation=[90, a, 0], size=[0.25, 1.1, 0.25], segments=5) for a in (0, 120, 240)]),
    "IslandBody": compound(part("cone", (0, -3, 0), rotation=[180, 0, 0], size=[14, 6, 12], segments=7),
                           part("cylinder", (0, 0.25, 0), size=[14, 0.5, 12], segments=7)),
}

# ----- audio ----------------------------------------------------------------------------------

def melody(text, beats=0.5):
    """Notes as "C5" (of `beats` length) or "C5:1.5"."""
    out = []
    for token in text.split():
        name, _, length = token.partition(":")
        out.append([name, float(length) if length else beats])
    return out


def music_bright():
    chords = [("C", "E", "G"), ("G", "B", "D"), ("A", "C", "E"), ("F", "A", "C")]
    bass, arp = [], []
    for _ in range(2):
        for root, third, fifth in chords:
            bass += [[root + "2", 1], [root + "3", 0.5], [root + "2", 0.5], [fifth + "2", 1], [root + "3", 1]]
            arp += [[n + o, 0.5] for n, o in [(root, "4"), (third, "4"), (fifth, "4"), (third, "4")] * 2]
    lead = melody("E5 G5 C6:1 G5 E5 D5:1 D5 G5 B5:1 A5 G5 D5:1 C5 E5 A5:1 G5 E5 C5:1 F5 A5 C6:1 A5 G5 F5:1 "
                  "E5 G5 C6:1 G5 E5 D5:1 D5 G5 B5:1 A5 G5 D5:1 C5 E5 A5:1 G5 E5 C5:1 F5:1 E5 D5 C5:2")
    drums = (["x", ["x", 0.5], ["-", 0.5], "x", ["x", 0.5], ["x", 0.5]]) * 8
    return {"kind": "sequence", "bpm": 128, "volume": 0.55, "tracks": [
        {"wave": "triangle", "volume": 0.55, "notes": bass,
         "envelope": {"attack": 0.005, "decay": 0.1, "sustain": 0.6, "release": 0.05}},
        {"wave": "square", "volume": 0.16, "notes": lead,
         "envelope": {"attack": 0.01, "decay": 0.08, "sustain": 0.55, "release": 0.06}},
        {"wave": "sine", "volume": 0.22, "notes": arp,
         "envelope": {"attack": 0.005, "decay": 0.15, "sustain": 0.2, "release": 0.05}}],
        "drums": {"volume": 0.28, "cutoff": 6000, "notes": drums}}


def music_chase():
    chords = [("A", "C", "E"), ("F", "A", "C"), ("C", "E", "G"), ("G", "B", "D")]
    bass, arp = [], []
    for _ in range(2):
        for root, third, fifth in chords:
            bass += [[root + "2", 0.5], [root + "2", 0.5], [root + "3", 0.5], [root + "2", 0.5]] * 2
            arp += [[n + "4", 0.25] for n in (root, third, fifth, third)] * 4
    lead = melody("A4:1.5 C5 E5:1 D5:1 C5:1.5 A4 C5:2 G4:1.5 C5 E5:1 G5:1 F5:1 E5 D5 E5:2 "
                  "A4:1.5 C5 E5:1 A5:1 G5:1.5 F5 E5:2 E5:1 D5 C5 D5:1 B4:1 A4:4")
    drums = (["x", ["-", 0.5], ["x", 0.5], ["x", 0.5], ["-", 0.5], "x"]) * 8
    return {"kind": "sequence", "bpm": 140, "volume": 0.5, "tracks": [
        {"wave": "saw", "volume": 0.3, "notes": bass,
         "envelope": {"attack": 0.005, "decay": 0.08, "sustain": 0.5, "release": 0.04}},
        {"wave": "square", "volume": 0.15, "notes": lead,
         "envelope": {"attack": 0.01, "decay": 0.1, "sustain": 0.6, "release": 0.08},
         "vibrato": {"rate": 5, "depth": 0.15}},
        {"wave": "triangle", "volume": 0.18, "notes": arp,
         "envelope": {"attack": 0.003, "decay": 0.06, "sustain": 0.3, "release": 0.03}}],
        "drums": {"volume": 0.3, "cutoff": 5000, "notes": drums}}


def music_title():
    """The title's theme: slow, soft and in another key from the run's two, a pad under a sung
    line, no drums; the last bar rests so that the loop breathes before it starts again."""
    # (bass, third, fifth) of each four-beat bar: D, Bm, G, A, D, F#m, G, A.
    chords = [("D3", "F#4", "A4"), ("B2", "D4", "F#4"), ("G2", "B3", "D4"), ("A2", "C#4", "E4"),
              ("D3", "F#4", "A4"), ("F#2", "A3", "C#4"), ("G2", "B3", "D4"), ("A2", "C#4", "E4")]
    pad = {"attack": 0.6, "decay": 0.6, "sustain": 0.7, "release": 0.9}
    arp = []
    for bass, third, fifth in chords:
        root = bass[:-1] + "4"
        arp += [[n, 0.5] for n in (root, fifth, third, fifth)] * 2
    lead = melody("A4:1 D5:1 F#5:2 E5:1 D5:1 B4:2 D5:1 B4:1 G4:1 B4:1 C#5:2 E5:2 "
                  "F#5:1 A5:1 F#5:1 E5:1 C#5:2 A4:1 C#5:1 B4:1 D5:1 G5:1 F#5:1 E5:3 -:1", beats=1)
    return {"kind": "sequence", "bpm": 76, "volume": 0.6, "tracks": [
        {"wave": "triangle", "volume": 0.45, "notes": [[c[0], 4] for c in chords], "envelope": pad},
        {"wave": "sine", "volume": 0.22, "notes": [[c[1], 4] for c in chords], "envelope": pad},
        {"wave": "sine", "volume": 0.2, "notes": [[c[2], 4] for c in chords], "envelope": pad},
        {"wave": "triangle", "volume": 0.12, "notes": arp,
         "envelope": {"attack": 0.01, "decay": 0.25, "sustain": 0.25, "release": 0.12}},
        {"wave": "sine", "volume": 0.32, "notes": lead,
         "envelope": {"attack": 0.04, "decay": 0.25, "sustain": 0.65, "release": 0.3},
         "vibrato": {"rate": 4.5, "depth": 0.12}}]}


# The menus' sounds: short and soft, so that a run down a menu is a row of light ticks.
MENU_CLIPS = {
    "UiFocus": {"kind": "tone", "wave": "triangle", "frequency": 1320, "duration": 0.05, "volume": 0.35,
                "envelope": {"attack": 0.002, "decay": 0.02, "sustain": 0.4, "release": 0.025}},
    # A step of an option, or a direction that meets the edge of a menu: lower than a move.
    "UiStep": {"kind": "tone", "wave": "triangle", "frequency": 880, "duration": 0.05, "volume": 0.32,
               "envelope": {"attack": 0.002, "decay": 0.02, "sustain": 0.4, "release": 0.025}},
    "UiAccept": {"kind": "layers", "volume": 0.5, "layers": [
        {"kind": "tone", "wave": "sine", "frequency": 880, "duration": 0.06, "volume": 0.8},
        {"kind": "tone", "wave": "sine", "frequency": 1320, "duration": 0.12, "volume": 0.8, "offset": 0.05,
         "envelope": {"attack": 0.004, "decay": 0.04, "sustain": 0.5, "release": 0.07}}]},
    "UiBack": {"kind": "tone", "wave": "triangle", "sweep": [740, 440], "duration": 0.12, "volume": 0.42,
               "envelope": {"attack": 0.004, "decay": 0.04, "sustain": 0.6, "release": 0.06}},
}


CLIPS = {
    "Hurt": {"kind": "layers", "layers": [
        {"kind": "noise", "cutoff": 1800, "duration": 0.28, "volume": 0.7,
         "envelope": {"attack": 0.002, "decay": 0.1, "sustain": 0.4, "release": 0.12}},
        {"kind": "tone", "wave": "square", "sweep": [440, 130], "duration": 0.3, "volume": 0.35}]},
    "Jump": {"kind": "tone", "wave": "square", "sweep": [280, 860], "duration": 0.22, "volume": 0.4,
             "envelope": {"attack": 0.005, "decay": 0.08, "sustain": 0.5, "release": 0.08}},
    "Pickup": {"kind": "layers", "layers": [
        {"kind": "tone", "wave": "triangle", "frequency": 988, "duration": 0.08, "volume": 0.5},
        {"kind": "tone", "wave": "triangle", "frequency": 1319, "duration": 0.2, "volume": 0.5, "offset": 0.07,
         "envelope": {"attack": 0.005, "decay": 0.05, "sustain": 0.6, "release": 0.12}}]},
    "Throw": {"kind": "layers", "layers": [
        {"kind": "noise", "cutoff": 5000, "duration": 0.18, "volume": 0.45,
         "envelope": {"attack": 0.01, "decay": 0.05, "sustain": 0.5, "release": 0.1}},
        {"kind": "tone", "wave": "triangle", "sweep": [950, 280], "duration": 0.2, "volume": 0.4}]},
    "Wind": {"kind": "noise", "cutoff": 380, "duration": 9, "volume": 0.5, "seed": 5,
             "envelope": {"attack": 2.5, "decay": 1.5, "sustain": 0.6, "release": 2.5}},
    "MusicBright": music_bright(),
    "MusicChase": music_chase(),
    "MusicTitle": music_title(),
    **MENU_CLIPS,
}


def menu_sounds(name, children=None):
    """The object that gives the scene's menus their sounds."""
    return obj(name, components=[{"type": "AudioSource", "volume": 0.8, "clock": "ui"}],
               behaviours=[beh("MenuSounds", FocusSound="UiFocus", StepSound="UiStep",
                               AcceptSound="UiAccept", BackSound="UiBack")], children=children)


def title_sounds():
    """The title's menu sounds and its theme, which plays on under the options screen (so the
    music volume is tuned by ear) and stands under an advert card."""
    return menu_sounds("Sounds", children=[
        obj("Music", components=[{"type": "AudioSource", "clip": "MusicTitle", "loop": True, "volume": 0.6,
                                  "music": True, "clock": "menus", "playWhenCreated": True}])])

# ----- templates ------------------------------------------------------------------------------

DIFFUSE = "DiffuseMeadow"  # what the dressed pieces show before the run picks its palette
EDGE_SPOTS = [(-31, -38), (30, -22), (-28, -5), (32, 12), (-32, 27), (29, 41),
              (-33, -18), (28, -42), (-29, 44), (33, 30)]


def changed(name, mesh, changer, position=(0, 0, 0), **kw):
    return obj(name, position=position, components=[mr(mesh, DIFFUSE)], behaviours=[beh(changer)], **kw)


def floor_variants():
    lanes = [changed("Lane%d" % i, "FloorLane", "ChangeOneMat" if i % 2 == 0 else "ChangeTwoMat",
                     position=(-30 + 10 * i, 0, 0)) for i in range(7)]
    bands = [changed("Band%d" % i, "FloorBand", "ChangeOneMat" if i % 2 == 0 else "ChangeTwoMat",
                     position=(0, 0, -37.5 + 25 * i)) for i in range(4)]
    plain = [changed("Plain", "FloorFull", "ChangeOneMat"), changed("Path", "FloorPath", "ChangeTwoMat")]
    return [obj("FloorLanes", active=False, children=lanes),
            obj("FloorBands", active=False, children=bands),
            obj("FloorPlain", active=False, children=plain)]


def kerb(name, x):
    return obj(name, position=(x, 0, 0), children=[
        changed("Blocks", "KerbA", "ChangeThreeMat"),
        obj("Stripes", components=[mr("KerbB", "KerbWhite")])])


def climate(name, pieces):
    kids = []
    for i, ((x, z), (mesh, material, scale, extra)) in enumerate(zip(EDGE_SPOTS, pieces)):
        kids.append(obj("%s%d" % (name, i), position=(x, 0, z), rotation=[0, 37 * i, 0], scale=scale,
                        components=[mr(mesh, material)], children=extra))
    return obj(name, active=False, children=kids)


def mushroom():
    return ("MushroomStalk", "KerbWhite", 1.6, [obj("Cap", components=[mr("MushroomCap", "Mushroom")])])


def platform(name="Platform", **fields):
    return obj(name, behaviours=[beh("Platformer", **fields)], children=[
        obj("Ground", components=[
            {"type": "BoxCollider", "size": [SEG_W, 6, SEG_L], "center": [0, -3, 0], "trigger": False},
            mr("SegmentCliffs", "Soil", cast=False)]),
        obj("Floor", behaviours=[beh("ChooseFloor", FloorNumber=3, PlaneFloor=False)],
            children=floor_variants()),
        # Scenery beyond the edge: water far below and hills on both sides.
        obj("Water", position=(0, -5, 0), components=[mr("Water", "Water", cast=False)]),
        obj("HillLeft", position=(-115, -10, 0), rotation=[0, 20, 0], components=[mr("Hill", DIFFUSE)],
            behaviours=[beh("ChangeFourMat")]),
        obj("HillRight", position=(105, -8, 20), rotation=[0, -35, 0], components=[mr("HillSmall", DIFFUSE)],
            behaviours=[beh("ChangeFourMat")]),
        kerb("KerbLeft", -SEG_W / 2 + 0.8),
        kerb("KerbRight", SEG_W / 2 - 0.8),
        obj("Climate", behaviours=[beh("ChooseClimate")], children=[
            climate("Meadow", [("GrassTuft", "Grass", 2.0, None), ("Bush", "Bush", 1.6, None)] * 5),
            climate("Beach", [("SandMound", "Sand", 1.0, None), ("ShellPiece", "Shell", 1.5, None)] * 5),
            climate("Snow", [("SnowDrift", "Snow", 1.0, None), ("IceShard", "Ice", 1.6, None)] * 5),
            climate("Autumn", [("LeafPile", "Leaf", 1.0, None), mushroom()] * 5),
            climate("Stones", [("Pebbles", "Pebble", 1.8, None), ("Bush", "Bush", 1.3, None)] * 5)]),
    ])


def obstacle(name, body_mesh, body_mat, trim_mesh, trim_mat, size):
    return obj(name, tag="Obstacle", components=[mr(body_mesh, body_mat), box_trigger(size, (0, 0.05, 0))],
               children=[obj("Trim", components=[mr(trim_mesh, trim_mat)])])


FRUITS = [  # (name, mesh, material, tag, stalk)
    ("Apple", "FruitRound", "FruitApple", "Food", True),
    ("Orange", "FruitRound", "FruitOrange", "Food", True),
    ("Pear", "FruitPear", "FruitPear", "FoodGreen", True),
    ("Banana", "FruitBanana", "FruitBanana", "Food", False),
    ("Grapes", "FruitGrapes", "FruitGrape", "Food", True),
    ("Melon", "FruitMelon", "FruitMelon", "FoodGreen", False),
    ("Cherries", "FruitCherries", "FruitCherry", "Food", True),
    ("Lime", "FruitRound", "FruitLime", "FoodGreen", False),
    ("Strawberry", "FruitStrawberry", "FruitStrawberry", "Food", False),
]


# What each pickup tag is worth to the collectible behaviour; the player's own contact handling
# adds the tag's amount on top.
PICKUP_KINDS = {"Food": "Food", "FoodGreen": "Food", "Points": "Points", "PointsTwo": "Points"}


def collectible(tag, spin=90):
    return beh("SimpleCollectibleScript", CollectibleType=PICKUP_KINDS[tag], rotate=spin != 0,
               rotationSpeed=spin, collectSound="Pickup")


def pickup(name, tag, mesh, material, position, radius=0.75, children=None, rotation=None):
    return obj(name, tag=tag, active=False, position=position, rotation=rotation,
               components=[mr(mesh, material), sphere_trigger(radius)], behaviours=[collectible(tag)],
               children=children)


def fruit_patch():
    kids = []
    for name, mesh, mat, tag, stalk in FRUITS:
        extra = [obj("Stalk", components=[mr("FruitStalk", "FruitLeaf")])] if stalk else None
        kids.append(pickup(name, tag, mesh, mat, (0, 1.1, 0), children=extra))
    return obj("FruitPatch", behaviours=[beh("SingleFood")], children=kids)


GEMS = [  # fifteen power pickups; the three gold ones are worth ten of the others
    ("GemOcta", "GemCyan", "Points"), ("GemCube", "GemBlue", "Points"), ("GemCrystal", "GemViolet", "Points"),
    ("GemDiamond", "GemPink", "Points"), ("GemRing", "GemGreen", "Points"), ("GemStar", "GemCyan", "Points"),
    ("GemOcta", "GemViolet", "Points"), ("GemCrystal", "GemBlue", "Points"), ("GemDiamond", "GemGreen", "Points"),
    ("GemStar", "GemGold", "PointsTwo"), ("GemCube", "GemPink", "Points"), ("GemRing", "GemBlue", "Points"),
    ("GemOcta", "GemGreen", "Points"), ("GemBig", "GemGold", "PointsTwo"), ("GemDiamond", "GemGold", "PointsTwo"),
]


def power_gem():
    kids = [pickup("Gem%02d" % i, tag, mesh, mat, (0, 1.3, 0)) for i, (mesh, mat, tag) in enumerate(GEMS)]
    return obj("PowerGem", behaviours=[beh("SinglePoint")], children=kids)


def fruit_basket():
    kinds = [("Apples", "FruitApple", "Food"), ("Oranges", "FruitOrange", "Food"),
             ("Limes", "FruitLime", "FoodGreen"), ("Plums", "FruitGrape", "Food")]
    return obj("FruitBasket", behaviours=[beh("ChooseChild")],
               children=[pickup(n, tag, "FruitCluster", mat, (0, 1.0, 0), radius=1.0) for n, mat, tag in kinds])


def gem_arc():
    spots = [(-6, 1.4), (-3, 3.0), (0, 3.8), (3, 3.0), (6, 1.4)]
    kids = [obj("Gem%d" % i, tag="Points", position=(0, y, z),
                components=[mr("GemOcta", "GemCyan"), sphere_trigger(0.75)], behaviours=[collectible("Points")])
            for i, (z, y) in enumerate(spots)]
    return obj("GemArc", children=kids)


def star_crystal():
    return obj("StarCrystal", components=[mr("Pedestal", "Pedestal")], children=[
        obj("Crystal", tag="PointsTwo", position=(0, 3.0, 0),
            components=[mr("GemBig", "GemGold"), sphere_trigger(1.0)], behaviours=[collectible("PointsTwo", 45)])])


def flower(name, head_mesh, colours, centre=False, leaf=True):
    kids = [obj("Head", components=[mr(head_mesh, colours[0])],
                behaviours=[beh("ChangeRandomMat", Materials=colours)])]
    if centre:
        kids.append(obj("Centre", position=(0, 0.015, 0), components=[mr("FlowerCentre", "FlowerCentre")]))
    if leaf:
        kids.append(obj("Leaf", components=[mr("FlowerLeaf", "Stem")]))
    return obj(name, components=[mr("FlowerStem", "Stem", cast=False)], children=kids)


def tree(name, foliage, trunk):
    return obj(name, components=[mr(foliage, "LeavesGreen")],
               children=[obj("Trunk", components=[mr(trunk, "TrunkBrown")])])


def particles(**keys):
    c = {"type": "Particles"}
    c.update(keys)
    return c


# A fire is cloned 2 units up wherever the hit was, so it burns 2 units below its pivot.
def fire(name, flame_start, flame_end, light):
    return obj(name, children=[
        obj("Embers", position=(0, -2, 0), components=[mr("Embers", "Charcoal")]),
        obj("Flames", position=(0, -1.7, 0), components=[particles(
            startColor=flame_start, endColor=flame_end, rate=70, lifetime=0.7, speed=3.0, spread=0.35,
            startSize=0.9, endSize=0.15, gravity=-3)]),
        obj("Smoke", position=(0, -0.4, 0), components=[particles(
            startColor=[0.35, 0.33, 0.32, 0.5], endColor=[0.6, 0.6, 0.6, 0], rate=12, lifetime=1.6,
            speed=1.5, spread=0.25, startSize=0.6, endSize=1.6, gravity=-1)]),
        obj("Glow", position=(0, -0.8, 0), components=[
            {"type": "Light", "kind": "point", "color": light, "intensity": 2.0, "range": 9}])])


# Thrown projectiles score the first obstacle they touch; the impact sparks are the hurt effect's.
BULLET_HIT = beh("SimpleCollectibleScript", CollectibleType="Bullet", collectSound="Hurt",
                 collectEffect="HurtObject")


# ----- hazards ----------------------------------------------------------------------------------

# How often each enemy throws; its wind-up loops with the same period, so the arm (or the eyes)
# is drawn back just before every throw. The first throw comes at once, before any wind-up.
THROWER_RATE = 2.5
FLYER_RATE = 3.0


def windup(period, target, rest, back, thrown, property="rotation"):
    """A looping clip of `period` seconds: just thrown at 0, at rest from a fifth of the period,
    drawn back over the last third, and thrown again at the period's end."""
    return {"type": "AnimationController", "states": [{"name": "Throw", "tag": "THROW", "clip": {
        "length": period, "loop": True, "tracks": [{"target": target, "property": property, "keys": [
            [0, *thrown], [period * 0.2, *rest], [period * 0.66, *rest], [period * 0.97, *back],
            [period, *thrown]]}]}}]}


def thrower():
    """A standing enemy at the side of the track: a stocky goblin that turns to follow the runner
    and hurls a rock every few seconds. It is an obstacle itself: a volley knocks it out, and
    running into it hurts."""
    return obj("Thrower", tag="Obstacle", components=[
        mr("EnemyBody", "EnemyCloth"), box_trigger([1.1, 2.2, 0.9], (0, 1.1, 0)),
        windup(THROWER_RATE, "Shoulder", [10, 0, 0], [-150, 0, 0], [70, 0, 0])],
        behaviours=[beh("ShootAtPlayer", Rocks=["Boulder"], CanFly=False, ShootingRate=THROWER_RATE)],
        children=[obj("Head", components=[mr("EnemyHead", "EnemySkin")]),
                  obj("Eyes", components=[mr("EnemyEyes", "EnemyEye", cast=False)]),
                  obj("Shoulder", position=(0.62, 1.35, 0), children=[
                      obj("Arm", components=[mr("EnemyArm", "EnemySkin")])])])


def flyer():
    """A flying enemy: a bat-winged imp that swoops down from its perch when the runner comes
    within 40, hovers ahead of it and above, and drops rocks on it. Its eyes swell before a
    throw. Out of a volley's reach, it goes with its segment."""
    wing = lambda side: obj("Wing" + side, rotation=[0, 0 if side == "Right" else 180, 0], children=[
        obj("Blade", components=[mr("FlyerWing", "FlyerWing")])])
    flap = {"length": 0.5, "loop": True, "tracks": [
        {"target": "WingRight", "property": "rotation", "keys": [[0, 0, 0, 30], [0.25, 0, 0, -25], [0.5, 0, 0, 30]]},
        {"target": "WingLeft", "property": "rotation", "keys": [[0, 0, 180, 30], [0.25, 0, 180, -25], [0.5, 0, 180, 30]]}]}
    return obj("Flyer", components=[
        {"type": "AnimationController", "states": [{"name": "Flap", "tag": "FLY", "clip": flap}]}],
        behaviours=[beh("ShootAtPlayer", Rocks=["Boulder", "Firework"], CanFly=True, ShootingRate=FLYER_RATE)],
        children=[obj("Body", position=(0, 1.2, 0), components=[mr("FlyerBody", "FlyerBody")], children=[
            wing("Right"), wing("Left"),
            obj("Eyes", components=[mr("FlyerEyes", "FlyerEye", cast=False),
                                    windup(FLYER_RATE, "", [1, 1, 1], [1.9, 1.9, 1.9], [1, 1, 1], "scale")])])])


def boulder():
    """What the enemies throw: flies straight, with a dusty trail and its own shadow, and hurts
    through the runner's contact with obstacles; a volley can knock it out of the air."""
    return obj("Boulder", tag="Obstacle", components=[
        {"type": "PhysicsBody", "mass": 1, "useGravity": False, "kinematic": False},
        sphere_trigger(0.5), mr("Boulder", "Boulder")], children=[
        obj("Trail", components=[{"type": "Trail", "startColor": [0.75, 0.6, 0.45, 0.85],
                                  "endColor": [0.75, 0.6, 0.45, 0], "time": 0.45, "width": 0.6}])])


def firework():
    """The flying enemy's other throw: a spinning rocket that flies on along the track by itself,
    so the push back toward the runner leaves it closing in slowly, tumbling and sparking."""
    return obj("Firework", tag="Obstacle", components=[
        {"type": "PhysicsBody", "mass": 1, "useGravity": False, "kinematic": False},
        sphere_trigger(0.5), mr("RocketBody", "FireworkBody")], behaviours=[beh("PlayerMissile")], children=[
        obj("Fins", components=[mr("RocketFins", "FireworkFin", cast=False)]),
        obj("Sparks", position=(0, 0, -0.8), components=[particles(
            startColor=[1, 0.9, 0.4, 1], endColor=[1, 0.2, 0.1, 0], rate=50, lifetime=0.5, speed=1.5,
            spread=0.6, startSize=0.3, endSize=0.05)]),
        obj("Trail", components=[{"type": "Trail", "startColor": [1, 0.7, 0.3, 0.9], "endColor": [1, 0.3, 0.1, 0],
                                  "time": 0.5, "width": 0.35}])])


def moving_obstacle(name, body_mesh, body_mat, trim_mesh, trim_mat, size, behaviours):
    o = obstacle(name, body_mesh, body_mat, trim_mesh, trim_mat, size)
    o["behaviours"] = behaviours
    return o


def shaky_totem():
    """A totem that trembles when the runner crosses the line in front of it."""
    curve = [[0, 0], [0.15, 0.35], [0.6, 0.2], [1, 0]]
    o = obstacle("ShakyTotem", "TotemBody", "TotemWood", "TotemFace", "CrateFrame", [1.2, 2.5, 1.2])
    o["behaviours"] = [beh("Shake", curve=curve, duration=1.5)]
    o["children"].append(obj("Tripwire", position=(0, 0, -7), components=[box_trigger([8, 4, 1])],
                             behaviours=[beh("ShakeTrigger", target=".")]))
    return o


def hazard_templates(t):
    t["Thrower"] = thrower()
    t["Flyer"] = flyer()
    t["Boulder"] = boulder()
    t["Firework"] = firework()
    t["PatrolCrate"] = moving_obstacle("PatrolCrate", "CrateBody", "CrateOrange", "PatrolBands", "PatrolBlue",
                                       [1.4, 2.5, 1.4], [beh("LookAtHorizontal", offset=-4)])
    t["DriftBarrel"] = moving_obstacle("DriftBarrel", "BarrelBody", "BarrelRed", "BarrelBands", "PatrolBlue",
                                       [1.3, 2.5, 1.3], [beh("Velocity")])
    t["DriftSpike"] = moving_obstacle("DriftSpike", "SpikeRockBody", "RockDark", "SpikeRockSpikes", "PatrolBlue",
                                      [1.7, 2.5, 1.7], [beh("VelocityRand")])
    t["SpinBarrier"] = moving_obstacle("SpinBarrier", "BarrierBoards", "Hazard", "BarrierPosts", "PatrolBlue",
                                       [2.6, 2.5, 0.5], [beh("Rotate360", RotateUp=False)])
    t["TumbleBall"] = obj("TumbleBall", tag="Obstacle", components=[mr("SpikeBall", "SpikeRed"),
                                                                    sphere_trigger(1.0, (0, 0.05, 0))],
                          behaviours=[beh("RotateRamdom")])
    t["ShakyTotem"] = shaky_totem()
    t["Rocket"] = obj("Rocket", components=[
        {"type": "PhysicsBody", "mass": 1, "useGravity": False, "kinematic": True},
        sphere_trigger(0.9), mr("RocketBody", "RocketBody", cast=False)], behaviours=[BULLET_HIT, beh("PlayerMissile")],
        children=[obj("Fins", components=[mr("RocketFins", "RocketFin", cast=False)]),
                  obj("Exhaust", position=(0, 0, -0.8), components=[particles(
                      startColor=[1, 0.8, 0.4, 1], endColor=[1, 0.3, 0.1, 0], rate=40, lifetime=0.4, speed=1.2,
                      spread=0.4, startSize=0.35, endSize=0.05)])])


def templates():
    t = {}
    hazard_templates(t)
    t["Platform"] = platform()
    # The run starts on a segment that takes its draws but places nothing: the first seconds
    # are clear for a player still finding the keys.
    t["FirstPlatform"] = platform("FirstPlatform", FirstPlatformer=True)
    t["Crate"] = obstacle("Crate", "CrateBody", "CrateOrange", "CrateFrame", "CrateFrame", [1.4, 2.5, 1.4])
    t["SpikeRock"] = obstacle("SpikeRock", "SpikeRockBody", "RockDark", "SpikeRockSpikes", "SpikeRed", [1.7, 2.5, 1.7])
    t["Barrier"] = obstacle("Barrier", "BarrierBoards", "Hazard", "BarrierPosts", "PostDark", [2.6, 2.5, 0.5])
    t["Barrel"] = obstacle("Barrel", "BarrelBody", "BarrelRed", "BarrelBands", "BandYellow", [1.3, 2.5, 1.3])
    t["FruitPatch"] = fruit_patch()
    t["PowerGem"] = power_gem()
    t["FruitBasket"] = fruit_basket()
    t["GemArc"] = gem_arc()
    t["StarCrystal"] = star_crystal()
    t["Daisy"] = flower("Daisy", "DaisyPetals", ["PetalWhite", "PetalPink", "PetalYellow"], centre=True)
    t["Tulip"] = flower("Tulip", "TulipCup", ["PetalRed", "PetalPink", "PetalYellow", "PetalViolet"])
    t["Bluebell"] = flower("Bluebell", "BellCup", ["PetalBlue", "PetalViolet", "PetalWhite"], leaf=False)
    t["Rocks"] = obj("Rocks", components=[mr("RockCluster", DIFFUSE)], behaviours=[beh("ChangeFourMat")])
    t["Fence"] = obj("Fence", components=[mr("FenceRails", DIFFUSE)], behaviours=[beh("ChangeFiveMat")],
                     children=[obj("Posts", components=[mr("FencePosts", "Wood")])])
    t["Hut"] = obj("Hut", components=[mr("HutWalls", DIFFUSE)], behaviours=[beh("ChangeFiveMat")],
                   children=[obj("Roof", components=[mr("HutRoof", "RoofRed")]),
                             obj("Door", components=[mr("HutDoor", "DoorDark")])])
    t["LogPile"] = obj("LogPile", components=[mr("LogPile", "Wood")])
    for name in ("CloudPuffy", "CloudLong", "CloudSmall"):
        t[name] = obj(name, components=[mr(name, "Cloud", cast=False)])
    t["TreePine"] = tree("TreePine", "PineFoliage", "PineTrunk")
    t["TreeOak"] = tree("TreeOak", "OakFoliage", "OakTrunk")
    t["TreePoplar"] = tree("TreePoplar", "PoplarFoliage", "PoplarTrunk")
    t["TreePalm"] = tree("TreePalm", "PalmFronds", "PalmTrunk")
    # The thrown bullet: child 1 carries the trail that the toss colours. The toss pushes it
    # forward 5 for every 1 up, so without gravity it climbs about 11 degrees and sails over what
    # it was thrown at. With gravity and this mass the first bullet leaves at 25 units a second,
    # peaks about 2.3 above the ground 15 units ahead and is still 0.5 up 30 units ahead: it stays
    # inside the height of the smallest obstacle (0 to 2.5) over the whole throwing range.
    t["Bullet"] = obj("Bullet", components=[
        {"type": "PhysicsBody", "mass": 0.4, "useGravity": True, "kinematic": False},
        sphere_trigger(0.45)], behaviours=[BULLET_HIT], children=[
        obj("Core", components=[mr("BulletBall", "BulletCore", cast=False)]),
        obj("Trail", components=[{"type": "Trail", "startColor": [1, 0.85, 0.35, 1], "endColor": [1, 0.4, 0.1, 0],
                                  "time": 0.35, "width": 0.35}])])
    t["StarShot"] = obj("StarShot", components=[
        {"type": "PhysicsBody", "mass": 1, "useGravity": False, "kinematic": True},
        sphere_trigger(0.9), mr("StarShot", "StarGold", cast=False)], behaviours=[BULLET_HIT, beh("PlayerMissile")],
        children=[
        obj("Sparkle", components=[particles(startColor=[1, 0.9, 0.4, 1], endColor=[1, 0.6, 0.1, 0], rate=30,
                                             lifetime=0.5, speed=1.5, spread=1, startSize=0.3, endSize=0.05)])])
    t["BigFire"] = fire("BigFire", [1, 0.85, 0.3, 1], [1, 0.2, 0.05, 0], [2.2, 1.0, 0.35])
    t["MagicFire"] = fire("MagicFire", [0.7, 0.5, 1, 1], [0.3, 0.1, 0.9, 0], [1.2, 0.6, 2.2])
    # Cloned at the runner's feet, one unit ahead: the sparks fly from chest height.
    t["HurtObject"] = obj("HurtObject", children=[obj("Sparks", position=(0, 1.1, 0), components=[particles(
        startColor=[1, 0.25, 0.1, 1], endColor=[1, 0.8, 0.2, 0], rate=0, burst=28, lifetime=0.5, speed=6,
        spread=1, startSize=0.35, endSize=0.05, gravity=6)])])
    t["RunPuffObject"] = obj("RunPuffObject", components=[particles(
        startColor=[0.86, 0.8, 0.68, 0.8], endColor=[0.86, 0.8, 0.68, 0], rate=0, burst=6, lifetime=0.7,
        speed=1.2, spread=0.8, startSize=0.35, endSize=0.9, gravity=-0.5)])
    # What a crossing trigger would add: scenery far below the track, with nothing that recycles.
    t["SkyIsland"] = obj("SkyIsland", components=[mr("IslandBody", "IslandRock")], children=[
        obj("Top", position=(0, 0.5, 0), scale=[0.2, 1, 0.12], components=[mr("FloorFull", "Grass")]),
        obj("Tree", template="TreeOak", position=(-3, 0.5, 1)),
        obj("Crystal", template="StarCrystal", position=(2.5, 0.5, -1))])
    # The 99 runners, generated; the run shows the one the title scene chose.
    t["Runner"] = obj("Runner", generate=dict({"kind": "characters", "count": 99}, **RUNNER))
    return t

# ----- the runner's animation -----------------------------------------------------------------

# What the run does with a generated character: the states its flags drive, each playing one of
# the generator's motions, and the part it dresses in the chosen pattern. The run clears JUMP,
# ATTACK and HURT in the first tick whose state carries the tag, so those states are entered on
# the flag and left at clip end. The win pose is entered from the ordinary states only: from "any"
# it would restart itself.
def runner_animation():
    to_win = {"to": "WinTurn", "when": {"PLAYERWON": True, "DEATH": False}}

    def at_end(to):
        return {"to": to, "atClipEnd": True}

    def alive_and(flag):
        return {"DEATH": False, "PLAYERWON": False, flag: True}

    def state(name, tag, motion, transitions, **more):
        return dict({"name": name, "tag": tag, "motion": motion, "transitions": transitions}, **more)

    return {
        "states": [
            # A dust puff at every other foot strike.
            state("Run", "RUN", "run", [to_win], ownPace=True,
                  events=[{"at": 0.5, "operation": "RunPuff"}]),
            state("Jump", "JUMP", "jump", [to_win, at_end("Run")]),
            state("Attack", "ATTACK", "attack", [to_win, at_end("Run")]),
            state("Hurt", "HURT", "flinch", [to_win, at_end("Run")]),
            state("Death", "DEATH", "fall", []),
            # Tagged as running: the camera treats the cheer like the run, and nothing restarts
            # from it.
            state("WinTurn", "RUN", "turnToCamera", [at_end("Win")]),
            state("Win", "RUN", "cheer", []),
        ],
        "fromAny": [{"to": "Death", "when": {"DEATH": True}},
                    {"to": "Hurt", "when": alive_and("HURT")},
                    {"to": "Jump", "when": alive_and("JUMP")},
                    {"to": "Attack", "when": alive_and("ATTACK")}],
        "flags": ["JUMP", "ATTACK", "HURT", "DEATH", "PLAYERWON"],
        "partTags": {"Torso": "TheChosenPlayer"},
    }


RUNNER = runner_animation()

# ----- the run scene --------------------------------------------------------------------------

def text(name, anchor, offset, value, color, size=26, portrait=None, tv=None):
    c = {"type": "TextDisplay", "text": value, "size": size, "color": color, "anchor": anchor,
         "offset": offset, "panel": True, "panelColor": [0.05, 0.06, 0.1, 0.62]}
    c.update({k: v for k, v in (("portrait", portrait), ("tv", tv)) if v})
    return obj(name, tag=name, components=[c])


def place(anchor, offset, scale=1):
    """Where an element sits on another shape of screen (see platform/ui/ScreenLayout.h)."""
    return {"anchor": anchor, "offset": offset, "scale": scale}


# The HUD on each shape of screen, in reference pixels (the shorter side is 540). Landscape: the
# three texts in a row across the top. Portrait: stacked down the left, since a row does not fit
# (a text panel is 33 high, the two-line level one 59). TV: 30 % larger for the 10-foot view
# and clear of the 5 % edge a TV may crop; life and power across the top, the level under life.
HUD_GAP = 8
HUD_TV_SCALE = 1.3
HUD_TV_MARGIN = [48, 30]
HUD = {
    "LifeText": dict(anchor=[0, 0], offset=[16, 16],
                     portrait=place([0, 0], [16, 16]),
                     tv=place([0, 0], HUD_TV_MARGIN, HUD_TV_SCALE)),
    "PointsText": dict(anchor=[1, 0], offset=[-16, 16],
                       portrait=place([0, 0], [16, 16 + 33 + HUD_GAP]),
                       tv=place([1, 0], [-HUD_TV_MARGIN[0], HUD_TV_MARGIN[1]], HUD_TV_SCALE)),
    "LevelText": dict(anchor=[0.5, 0], offset=[0, 16],
                      portrait=place([0, 0], [16, 16 + 2 * (33 + HUD_GAP)]),
                      tv=place([0, 0], [HUD_TV_MARGIN[0], HUD_TV_MARGIN[1] + 33 * HUD_TV_SCALE + HUD_GAP],
                               HUD_TV_SCALE)),
    # The REPLAY mark: under the level in the middle; under the stack on a portrait screen; on
    # a TV the top middle, which its layout leaves free.
    "ReplayMark": dict(anchor=[0.5, 0], offset=[0, 16 + 59 + HUD_GAP],
                       portrait=place([0, 0], [16, 16 + 2 * (33 + HUD_GAP) + 59 + HUD_GAP]),
                       tv=place([0.5, 0], [0, HUD_TV_MARGIN[1]], HUD_TV_SCALE)),
}


def banner(name, caption, color):
    # Narrowed to fit a portrait screen's 540.
    return obj(name, components=[{
        "type": "ScreenImage", "anchor": [0.5, 0.3], "offset": [0, 0], "size": [560, 150], "color": color,
        "text": caption, "textSize": 60, "textColor": [1, 1, 1, 1], "layer": 5,
        "portrait": place([0.5, 0.3], [0, 0], 0.9), "tv": place([0.5, 0.3], [0, 0], 1.2)}])


def sample_scene():
    run = {
        "playerSpeed": 10, "PlayerLife": 100, "Points": 30, "PlayerLevel": 0, "PlayerLevelTarget": 10,
        "PointsTarget": 10, "ChosenFruit": 1, "shootcoolTime": 0.5, "m_Thrust": 20,
        "onScreenStick": "Controls/Stick",
        "PlayerCameraVectors": [[0, 4, -8], [2, 5, -9], [-2, 5, -9], [0, 6, -11], [1.5, 3.5, -7.5]],
        "newPlatformer": ["SkyIsland"],
        "ListAudioClips": ["Hurt", "Jump", "Pickup", "Throw"],
        "MusicAudioClips": ["MusicBright", "MusicChase"],
        "textureLists": ["ShirtPlain", "ShirtStripes", "ShirtPinstripe", "ShirtChecker", "ShirtNoise", "ShirtSash"],
        "Skybox": ["SkyDay", "SkyDusk", "SkyMint", "SkyCandy"],
        "TreeMat": ["LeavesGreen", "LeavesSpring", "LeavesAutumn", "LeavesBlossom", "LeavesTeal"],
        "DiffuseMat": ["DiffuseMeadow", "DiffuseCanyon", "DiffuseTundra", "DiffuseCandy"],
        "Platform": "Platform",
        "FirstPlatform": "FirstPlatform",
        "Trees": ["TreePine", "TreeOak", "TreePoplar", "TreePalm"],
        # The four standing obstacles first, then the ones that move.
        "Obstacles": ["Crate", "SpikeRock", "Barrier", "Barrel", "PatrolCrate", "DriftBarrel", "DriftSpike",
                      "SpinBarrier", "TumbleBall", "ShakyTotem"],
        "GroundObjects": ["FruitPatch", "PowerGem"],
        "RandomObjects": ["FruitBasket", "GemArc", "StarCrystal", "PowerGem"],
        "Flowers": ["Daisy", "Tulip", "Bluebell"],
        # Enemies stand (or perch) beside the track among the scenery.
        "Environment": ["Rocks", "Fence", "Hut", "LogPile", "Thrower", "Flyer"],
        "Clouds": ["CloudPuffy", "CloudLong", "CloudSmall"],
        "Projectiles": ["StarShot", "Rocket"],
        "BigFire": ["BigFire", "MagicFire"],
        "Bullet": "Bullet", "HurtObject": "HurtObject", "RunPuffObject": "RunPuffObject",
        "YouWin": "YouWin", "YouLose": "YouLose", "HurtLight": "Player/HurtLight",
        "LookAtTarget": "Player/LookAtTarget", "BigAd": "BigAd", "SceneLoader": "SceneLoader",
        "DirectionalLight": "Sun",
    }
    player = obj("Player", template="Runner", tag="Player", position=(0, 0.05, 0), components=[
        {"type": "CharacterMover", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0], "skinWidth": 0.04,
         "slopeLimit": 45, "stepOffset": 0.3},
        {"type": "PhysicsBody", "mass": 1, "useGravity": False, "kinematic": True}],
        behaviours=[beh("PlayerScriptPlatformer", **run)], children=[
        obj("CameraRig", children=[obj("MainCamera", tag="MainCamera", position=(0, 4, -8), components=[
            {"type": "Camera", "fieldOfView": 60, "near": 0.3, "far": 600},
            {"type": "LensDistortion", "amount": 0.3}])]),
        obj("LookAtTarget", position=(0, 1.2, 10)),
        obj("HurtLight", position=(0, 2.5, 1), components=[
            {"type": "Light", "kind": "point", "color": [2.6, 0.25, 0.15], "intensity": 3, "range": 14,
             "flashes": True}])])
    sounds = obj("Sounds", tag="Sounds", children=[
        obj("Effects", components=[{"type": "AudioSource", "volume": 0.8}]),
        obj("Voice", components=[{"type": "AudioSource", "volume": 0.8}]),
        obj("Ambient", components=[{"type": "AudioSource", "clip": "Wind", "loop": True, "volume": 0.25,
                                    "playWhenCreated": True}]),
        obj("Music", components=[{"type": "AudioSource", "loop": True, "volume": 0.55, "music": True}])])
    # The stick's vertical value snaps, so a sideways drag that drifts a few degrees reads 0 and
    # does not throw; steering stays analogue.
    # Beside the runner on a landscape screen; on a portrait one in the band below it, in the
    # bottom corners.
    controls = obj("Controls", children=[
        obj("Stick", components=[{"type": "OnScreenJoystick", "anchor": [0.13, 0.78], "offset": [0, 0],
                                  "portrait": place([0, 1], [24, -24]),
                                  "radius": 80, "snapHorizontal": False, "snapVertical": True,
                                  "deadZone": 0.15}]),
        obj("ActionButton", components=[{"type": "OnScreenButton", "anchor": [0.88, 0.78], "offset": [0, 0],
                                         "portrait": place([1, 1], [-24, -44]),
                                         "size": [120, 120], "label": "JUMP", "operation": "CallTheAction",
                                         "target": "Player"}]),
        # Top-right, under the power text: opens the pause menu by touch.
        obj("PauseButton", components=[{"type": "OnScreenButton", "anchor": [1, 0], "offset": [-16, 64],
                                        "size": [72, 72], "label": "II", "operation": "PauseGame",
                                        "target": "PauseMenu",
                                        # Below the stacked texts; under the power text on a TV.
                                        "portrait": place([1, 0], [-16, 16 + 2 * (33 + HUD_GAP) + 59 + 16]),
                                        "tv": place([1, 0], [-HUD_TV_MARGIN[0],
                                                             HUD_TV_MARGIN[1] + 33 * HUD_TV_SCALE + 2 * HUD_GAP],
                                                    HUD_TV_SCALE)}])])
    # Shown only while a kept run plays back, under the HUD's texts.
    replay_mark = text("ReplayMark", value="REPLAY", color=[1, 0.45, 0.4, 1], **HUD["ReplayMark"])
    replay_mark["behaviours"] = [beh("ReplayMark")]
    # Under the win banner; the records behaviour fills in the level and shows it.
    new_best = obj("NewBest", active=False, components=[{
        "type": "ScreenImage", "anchor": [0.5, 0.3], "offset": [0, 100], "size": [420, 56],
        "color": [0.95, 0.75, 0.2, 0.92], "text": "NEW BEST", "textSize": 32,
        "textColor": [0.1, 0.08, 0.02, 1], "layer": 5,
        "portrait": place([0.5, 0.3], [0, 90], 0.9), "tv": place([0.5, 0.3], [0, 120], 1.2)}])
    return {"name": "SampleScene",
            "graphics": {"fogColor": [0.78, 0.9, 1.0, 1], "fogDensity": 0.005, "ambient": [0.5, 0.52, 0.6, 1],
                         "skyMaterial": "SkyDay"},
            "objects": [
                obj("Sun", rotation=[50, -35, 0], components=[
                    {"type": "Light", "kind": "directional", "color": [1, 0.96, 0.88], "intensity": 1.1}]),
                obj("WorldBend", behaviours=[beh("CurvedWorld", Curvature=[0, 0.0005, 0])]),
                player,
                sounds,
                text("LifeText", value="Player : 100", color=[0.75, 1, 0.75, 1], **HUD["LifeText"]),
                text("PointsText", value="Power: 30", color=[1, 0.92, 0.5, 1], **HUD["PointsText"]),
                text("LevelText", value="LEVEL: 1", color=[1, 1, 1, 1], **HUD["LevelText"]),
                replay_mark,
                banner("YouWin", "LEVEL CLEARED!", [0.1, 0.55, 0.25, 0.88]),
                banner("YouLose", "OUT OF THE RUN", [0.6, 0.1, 0.1, 0.88]),
                new_best,
                obj("Records", behaviours=[beh("RunRecords", NewBest="NewBest")]),
                controls,
                obj("BigAd", behaviours=[beh("BigAd")]),
                obj("SceneLoader", components=[{"type": "SceneLoader"}]),
                obj("FirstRunHints", behaviours=[beh("FirstRunHints", HowToPlay="HowToPlay")]),
                obj("Options", behaviours=[beh("OptionsScreen")]),
                obj("PauseMenu", behaviours=[beh("PauseMenu", SceneLoader="SceneLoader", Options="Options",
                                                 Controls="Controls", HowToPlay="HowToPlay")]),
                obj("HowToPlay", behaviours=[beh("HowToPlay")]),
                menu_sounds("MenuSounds"),
            ]}


PROJECT = {
    "launchScene": "IntroScene",
    "physicsStep": 0.02,
    "gravity": [0, -9.81, 0],
    "maxFrameTime": 0.333,
    "urls": {"developerPage": "https://volleyrun.example/studio",
             "storePage": "https://volleyrun.example/games/volley-run"},
    "adUnitId": "ca-app-pub-2026122300000001/4200000001",
    "adLoadSeconds": 1.5,
    "adCards": [
        {"title": "Throw a volley",
         "text": "Pull back on the stick, S or Down to throw; every throw spends power."},
        {"title": "Ten per level",
         "text": "Each level asks for ten destroyed obstacles per level number."},
        {"title": "Keep your strength",
         "text": "Food restores life; power pickups refill what throwing spends."},
        {"title": "Steer and jump",
         "text": "Left and right to steer, Space or the action button to jump."},
    ],
}


# ----- the title scene ------------------------------------------------------------------------

# The title's texts and buttons on each shape of screen, in reference pixels. Landscape: the
# title, the level and the records down the left, the menu column in the bottom-right corner and
# the QUIT button in the top-right one, so that the character has the middle to itself. Portrait:
# the texts across the top, the column bottom-right, QUIT bottom-left. TV: the landscape layout
# larger (the small texts by 30 %, as the HUD's, the title and the buttons a little less) and
# clear of the 5 % edge a TV may crop, as the HUD is.
TITLE_MARGIN = [22, 18]
TITLE_GAP = 14
# The panels' heights at scale 1: the title (46-pixel text), the level, the three records lines
# and the four daily lines (16-pixel text).
TITLE_PANEL_HEIGHT = [60, 34, 84, 70]
TITLE_BUTTON = [260, 56]
TITLE_BUTTON_PITCH = 66
TITLE_TV_SCALE = HUD_TV_SCALE
# The title's own text is large already, and the daily lines are the widest: both less enlarged,
# so they keep clear of the character.
TITLE_TV_SCALES = [1.1, TITLE_TV_SCALE, TITLE_TV_SCALE, 1.1]
# The buttons' text is larger than the HUD's to begin with; this much keeps the column clear of
# the character.
TITLE_TV_BUTTON_SCALE = 1.15
TITLE_TV_MARGIN = HUD_TV_MARGIN


def title_text_places(index):
    """Where the title's text number `index` (title, level, records) sits on each shape."""
    def top(margin, scales):
        return margin + sum(h * k + TITLE_GAP for h, k in zip(TITLE_PANEL_HEIGHT[:index], scales))
    ones = [1] * len(TITLE_PANEL_HEIGHT)
    # A portrait screen has no room below the records before the character: the records and the
    # daily lines share that row, one at each side.
    portrait = place([0.5, 0], [0, top(TITLE_MARGIN[1], ones)])
    if index >= 2:
        side = index - 2
        row = [h + TITLE_GAP for h in TITLE_PANEL_HEIGHT[:2]]
        portrait = place([side, 0], [TITLE_MARGIN[0] * (1 - 2 * side), TITLE_MARGIN[1] + sum(row)])
    return {"anchor": [0, 0], "offset": [TITLE_MARGIN[0], top(TITLE_MARGIN[1], ones)],
            "portrait": portrait,
            "tv": place([0, 0], [TITLE_TV_MARGIN[0], top(TITLE_TV_MARGIN[1], TITLE_TV_SCALES)],
                        TITLE_TV_SCALES[index])}


# A portrait screen's column holds four buttons below the character; the rest stand in a
# narrower column bottom-left, above QUIT, where they still clear the right-hand one.
TITLE_PORTRAIT_LEFT_SCALE = 0.85


def title_button_places(slot, portrait_left_slot=None):
    """The menu column's slot number `slot`, counted up from the bottom-right corner; on a
    portrait screen, slot `portrait_left_slot` of the bottom-left column when one is given."""
    def offset(margin, scale, k=slot):
        return [-margin[0], -margin[1] - k * TITLE_BUTTON_PITCH * scale]
    places = {"anchor": [1, 1], "offset": offset([22, 20], 1),
              "tv": place([1, 1], offset(TITLE_TV_MARGIN, TITLE_TV_BUTTON_SCALE), TITLE_TV_BUTTON_SCALE)}
    if portrait_left_slot is not None:
        places["portrait"] = place([0, 1], [TITLE_MARGIN[0], -20 - portrait_left_slot * TITLE_BUTTON_PITCH],
                                   TITLE_PORTRAIT_LEFT_SCALE)
    return places


def intro_scene():
    """The title scene: one of the run's 99 characters on a small island under a random sky, the
    camera drifting around it, and the menu buttons in the bottom-right corner, where they fit a
    portrait screen as well as a landscape one."""
    skies = ["SkyDay", "SkyDusk", "SkyMint", "SkyCandy"]
    # The same generated characters in the same order as the run's player, so the stored index
    # shows the same one there.
    characters = obj("Characters", template="Runner", position=(0, 0.52, 0),
                     behaviours=[beh("ChooseRandomPlayer", Skybox=skies),
                                 beh("StageRunPuff", RunPuffObject="RunPuffObject")])
    # The camera aims 1 unit above its target: the Aim object puts that at the middle of the
    # character, so every viewpoint keeps it whole in the middle of the screen. The rig's scale
    # turns the camera's small offsets into a circle a few units out, wide enough that the
    # nearest viewpoint still sees the tallest character from head to foot, and flatter than it
    # is wide, so the highest one does not look down on the top of its head; the rig is raised
    # so the lowest viewpoint stays above the island.
    rig = obj("CameraRig", position=(0, TITLE_RIG_HEIGHT, TITLE_RIG_AHEAD), scale=TITLE_RIG_SCALE, children=[
        obj("MainCamera", tag="MainCamera", position=(0, 0.5, -1.25), components=[
            {"type": "Camera", "fieldOfView": 60, "near": 0.3, "far": 600}],
            behaviours=[beh("RotatingCamera", ThePlayer="Aim", ChangeRate=2)])])
    aim = obj("Aim", position=(0, TITLE_AIM_HEIGHT - 1, 0))
    # The grass sits just above the rock's top face so the two never fight for the same depth.
    island = obj("Island", components=[mr("IslandBody", "IslandRock")], children=[
        obj("Top", position=(0, 0.52, 0), scale=[0.2, 1, 0.12], components=[mr("FloorFull", "Grass")])])

    def button(name, label, operation, order, slot, target="Menu", portrait_left_slot=None):
        return obj(name, components=[dict(
            type="UiButton", size=TITLE_BUTTON, label=label, textSize=27, operation=operation,
            target=target, order=order, **title_button_places(slot, portrait_left_slot))])

    # Escape and the pad's east and back buttons on the title's own buttons ask whether to quit.
    # The buttons' handlers belong on Menu. START keeps its place in the column, DAILY RUN above
    # it; WATCH goes on top, since it hides while no run is kept and leaves no gap there. The
    # options screen comes last in focus order before QUIT.
    menu = obj("Menu", components=[{"type": "UiMenu", "cancel": "AskQuit", "target": "QuitQuestion"}],
               behaviours=[beh("LoadPlayerScene", SceneLoader="SceneLoader", BigAd="BigAd"),
                           beh("TitleRuns", BigAd="BigAd", WatchButton="Menu/WatchButton")], children=[
        button("StartButton", "START", "FirstLevel", 0, 2),
        button("DailyRunButton", "DAILY RUN", "DailyRun", 1, 3),
        button("RateButton", "RATE", "LeaveAReview", 2, 1),
        button("MoreGamesButton", "MORE GAMES", "MoreGames", 3, 0),
        button("WatchButton", "WATCH", "Watch", 4, 5, portrait_left_slot=2),
        button("OptionsButton", "OPTIONS", "OpenOptions", 5, 4, target="Options", portrait_left_slot=1),
        # Shown on a desktop only (QuitQuestion): in the corner where a window closes, away from
        # the column so that it is never pressed on the way to START.
        obj("QuitButton", components=[{
            "type": "UiButton", "anchor": [1, 0], "offset": [-TITLE_MARGIN[0], TITLE_MARGIN[1]],
            "portrait": place([0, 1], [TITLE_MARGIN[0], -20]),
            "size": [150, 50], "label": "QUIT", "textSize": 24, "operation": "AskQuit",
            "target": "QuitQuestion", "order": 6}])])

    def title_text(name, value, size, color, index, behaviours=()):
        return obj(name, components=[dict(
            type="TextDisplay", text=value, size=size, color=color, panel=True,
            panelColor=[0.05, 0.06, 0.1, 0.62], **title_text_places(index))],
            behaviours=list(behaviours))

    title = title_text("Title", "Volley Run", 46, [1, 0.92, 0.5, 1], 0)
    level = title_text("LevelText", "LEVEL: 1", 26, [1, 1, 1, 1], 1, [beh("ShowStoredLevel")])
    records = title_text("RecordsText", "", 22, [0.85, 0.95, 1, 1], 2, [beh("ShowRecords")])
    daily = title_text("DailyText", "", 16, [1, 0.9, 0.75, 1], 3, [beh("ShowDailyBest")])
    return {"name": "IntroScene",
            "graphics": {"fogColor": [0.78, 0.9, 1.0, 1], "fogDensity": 0.004, "ambient": [0.5, 0.52, 0.6, 1],
                         "skyMaterial": "SkyDay"},
            "objects": [
                obj("Sun", rotation=[50, -35, 0], components=[
                    {"type": "Light", "kind": "directional", "color": [1, 0.96, 0.88], "intensity": 1.1}]),
                island,
                characters,
                aim,
                rig,
                title,
                level,
                records,
                daily,
                menu,
                obj("AttractMode", behaviours=[beh("AttractMode", Seconds=20)]),
                obj("QuitQuestion", behaviours=[beh("QuitQuestion", QuitButton="Menu/QuitButton")]),
                obj("BigAd", behaviours=[beh("BigAdTwo")]),
                obj("SceneLoader", components=[{"type": "SceneLoader"}]),
                obj("Options", behaviours=[beh("OptionsScreen")]),
                title_sounds(),
            ]}


# Where the title camera circles and what it aims at (see intro_scene).
TITLE_AIM_HEIGHT = 1.8
TITLE_RIG_HEIGHT = 2.85
TITLE_RIG_AHEAD = 5.6
TITLE_RIG_SCALE = [1, 1, 1]


def main():
    write("project.json", PROJECT)
    write("assets/textures.json", {"textures": TEXTURES})
    write("assets/materials.json", {"materials": MATERIALS})
    write("assets/meshes.json", {"meshes": MESHES})
    write("assets/audio.json", {"clips": CLIPS})
    write("scenes/SampleScene.json", sample_scene())
    write("scenes/IntroScene.json", intro_scene())
    for name, doc in templates().items():
        write("templates/%s.json" % name, doc)
    return 0

if __name__ == "__main__":
    sys.exit(main())
