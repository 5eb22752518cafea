/*
 * Builds the scene that the render benchmarks draw, from mesh files in the content folder and
 * materials made in code. buildLevelScene first fills the caller's LevelAssets, then uses place()
 * for the grid and the coins under one World object, and finally assembles the player, camera and
 * light directly. The components point to the meshes and materials without owning them, so the
 * LevelAssets must stay alive as long as the scene is drawn. The returned LevelScene gives callers
 * the objects they adjust, such as the player they move each frame.
 */
#pragma once

// A level-sized barnyard (20 x 32 cells, about 700 objects) for measuring and looking at the
// renderer: floor tiles, hay-bale walls, fences, coins, a pig with a trail and a puff of dust,
// an orthographic camera framing the level and a light with soft shadows.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderComponents.h"
#include "platform/runtime/Engine.h"

namespace barn::bench {

// Owns the meshes and materials. Each sits behind its own unique_ptr, so the references handed out
// stay valid when the vectors grow.
struct LevelAssets {
  std::vector<std::unique_ptr<Mesh>> meshes;
  std::vector<std::unique_ptr<Material>> materials;

  // Reads and parses the file anew on every call, so call it once per mesh and share the
  // reference. A missing file leaves the text empty, and the JSON parser then throws.
  Mesh& mesh(const std::string& contentDir, const std::string& file) {
    std::ifstream in(contentDir + "/meshes/" + file);
    std::stringstream text;
    text << in.rdbuf();
    meshes.push_back(Mesh::fromJson(nlohmann::json::parse(text.str())));
    return *meshes.back();
  }
  Material& material(Color color, float smoothness = 0.2f) {
    materials.push_back(std::make_unique<Material>());
    materials.back()->color = color;
    materials.back()->smoothness = smoothness;
    return *materials.back();
  }
};

// These pointers do not own anything: the scene owns the objects, and the pointers are good only
// while it lives.
struct LevelScene {
  SceneObject* player = nullptr;
  Camera* camera = nullptr;
  Light* light = nullptr;
  int objects = 0;
};

// Marks the object static, so a caller that wants it treated as movable must clear the flag
// afterwards. The tint goes on the renderer, which leaves the shared material unchanged.
inline SceneObject& place(SceneObject& parent, const std::string& name, Mesh& mesh, Material& material,
                          Vector3 at, Vector3 euler = {}, Color tint = Color::white()) {
  SceneObject& o = parent.createChild(name);
  o.transform().setPosition(at);
  o.transform().setEulerAngles(euler);
  o.addComponent<MeshFilter>().mesh = &mesh;
  MeshRenderer& r = o.addComponent<MeshRenderer>();
  r.material = &material;
  r.color = tint;
  o.setStatic(true);
  return o;
}

// Width and height must both be greater than 4, because the coins are spread with a remainder by
// width - 4 and height - 4.
inline LevelScene buildLevelScene(Scene& scene, LevelAssets& assets, const std::string& contentDir,
                                  int width = 20, int height = 32) {
  LevelScene level;
  Mesh& floor = assets.mesh(contentDir, "FloorTile.json");
  Mesh& hay = assets.mesh(contentDir, "HayWall.json");
  Mesh& fence = assets.mesh(contentDir, "Fence.json");
  Mesh& coin = assets.mesh(contentDir, "Coin.json");
  Mesh& pig = assets.mesh(contentDir, "Pig.json");
  Material& floorA = assets.material(Color::fromBytes(0xf7, 0xee, 0xd6), 0.05f);
  Material& floorB = assets.material(Color::fromBytes(0xee, 0xe0, 0xc0), 0.05f);
  Material& hayMat = assets.material(Color::white(), 0.1f);
  Material& fenceMat = assets.material(Color::white(), 0.25f);
  Material& coinMat = assets.material(Color::white(), 0.9f);
  coinMat.emission = {0.18f, 0.12f, 0.0f, 1};
  Material& pigMat = assets.material(Color::white(), 0.35f);

  SceneObject& world = scene.createObject("World");
  for (int x = 0; x < width; ++x)
    for (int z = 0; z < height; ++z) {
      bool border = x == 0 || z == 0 || x == width - 1 || z == height - 1;
      // At the default size this gives 15 single bales (x = 3, 9, 15) and three rows of four (x =
      // 5 to 8 at z = 5, 14, 23). Column x = 10, where the player starts, stays free.
      bool obstacle = (x % 6 == 3 && z % 7 == 2) || (z % 9 == 5 && x > 4 && x < 9);
      Vector3 at{static_cast<float>(x), 0, static_cast<float>(z)};
      if (border) {
        // Fences appear only in the first and last z rows, away from the corners: (5, 0) is a
        // fence, (0, 5) a wall. Border walls are turned by quarter turns that depend on the cell,
        // such as 270 degrees at (1, 0).
        if ((x + z) % 5 == 0 && x > 0 && x < width - 1)
          place(world, "Fence", fence, fenceMat, at);
        else
          place(world, "Wall", hay, hayMat, at, {0, static_cast<float>((x * 7 + z * 3) % 4) * 90.0f, 0});
      } else if (obstacle) {
        place(world, "Wall", hay, hayMat, at);
      } else {
        // Flat on the ground: floor tiles take shadows but throw none.
        place(world, "Floor", floor, (x + z) % 2 ? floorA : floorB, at)
            .getComponent<MeshRenderer>()
            ->castShadows = false;
      }
      ++level.objects;
    }
  // Steps of 7 and 5 scatter the coins inside the border: coin 3 lands at x = 2 + 21 % 16 = 7, z =
  // 17. At the default size the pattern repeats only after 112 coins, so no two of the 40 share a
  // cell.
  for (int i = 0; i < 40; ++i) {
    Vector3 at{static_cast<float>(2 + (i * 7) % (width - 4)), 0.45f,
               static_cast<float>(2 + (i * 5) % (height - 4))};
    SceneObject& c = place(world, "Coin", coin, coinMat, at, {0, static_cast<float>(i * 23 % 90), 0});
    // Undoes the flag set by place(), so the coins are not part of the static objects' kept image.
    c.setStatic(false);
    ++level.objects;
  }

  SceneObject& player = scene.createObject("Player");
  player.setTag("Player");
  player.transform().setPosition({static_cast<float>(width / 2), 0, 4.0f});
  // The pig, trail and dust are children of the player, so moving the player alone carries all
  // three along.
  SceneObject& persona = player.createChild("persona");
  persona.addComponent<MeshFilter>().mesh = &pig;
  persona.addComponent<MeshRenderer>().material = &pigMat;
  SceneObject& trailHolder = player.createChild("Trail");
  trailHolder.transform().setLocalPosition({0, 0.12f, 0});
  TrailRenderer& trail = trailHolder.addComponent<TrailRenderer>();
  trail.time = 0.6f;
  trail.startWidth = 0.5f;
  trail.startColor = {1, 1, 1, 0.75f};
  trail.endColor = {1, 0.85f, 0.9f, 0};
  SceneObject& dust = player.createChild("Dust");
  dust.transform().setLocalPosition({0, 0.2f, -0.4f});
  ParticleSystem& ps = dust.addComponent<ParticleSystem>();
  ps.rate = 24;
  ps.lifetime = 0.7f;
  ps.speed = 0.6f;
  ps.startSize = 0.28f;
  ps.endSize = 0.5f;
  ps.startColor = {1, 0.97f, 0.9f, 0.8f};
  ps.endColor = {1, 0.95f, 0.85f, 0};
  ps.spread = 0.7f;
  level.player = &player;
  // The player and its three children; World itself is not counted. With 640 cells, 40 coins, the
  // camera and the light, the default total is 686.
  level.objects += 4;

  // Framing: over the middle of the level, 7 up and pulled back 3.7, half-height = the width.
  SceneObject& cam = scene.createObject("Main Camera");
  // Tilted 62.1 degrees down from a height of 7, the view's centre line meets the ground 7 /
  // tan(62.1) = 3.7 further along z, which is the middle of the level.
  cam.transform().setPosition({static_cast<float>(width) / 2, 7, static_cast<float>(height) / 2 - 3.7f});
  cam.transform().setEulerAngles({62.1f, 0, 0});
  level.camera = &cam.addComponent<Camera>();
  // For a width of 20 this is 18. In a 540 x 960 picture the half-width is then 18 * 0.5625 =
  // 10.1, just enough for the 20 cells.
  level.camera->orthographicSize = static_cast<float>(width) * 0.9f;
  // An orthographic view may start behind the camera. It has to here: a point one unit high at z =
  // 0 lies about 0.45 behind the camera's plane.
  level.camera->nearClip = -30;
  level.camera->farClip = 60;
  level.camera->backgroundColor = Color::fromBytes(0x9f, 0xd9, 0xa8);

  SceneObject& sun = scene.createObject("Directional Light");
  sun.transform().setEulerAngles({55, -35, 0});
  level.light = &sun.addComponent<Light>();
  level.light->shadows = ShadowMode::Soft;
  level.light->shadowStrength = 0.55f;
  level.objects += 2;
  return level;
}

}  // namespace barn::bench
