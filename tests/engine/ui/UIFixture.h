#pragma once
#include <string>

#include "engine/Register.h"
#include "engine/render/RenderFixture.h"
#include "engine/ui/UISystem.h"

namespace td::testing {

// Records the button operations bound to it, in order: "press:Left", "click:Left", ...
class Recorder : public Behaviour {
  TD_COMPONENT(Recorder)
  std::string log;
  static void Describe(Fields<Recorder>& f) {
    f.method("Pressed", &Recorder::Pressed).method("Released", &Recorder::Released).method("Clicked", &Recorder::Clicked);
  }
  void Pressed(std::string b) { Add("press:" + b); }
  void Released(std::string b) { Add("release:" + b); }
  void Clicked(std::string b) { Add("click:" + b); }
  void Add(const std::string& s) { log += (log.empty() ? "" : " ") + s; }
};

// A UI system on an 800 x 480 screen (the canvases' reference size unless a test changes it).
class UITest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    register_engine_components();
    RegisterComponent<Recorder>();
    Screen::Set(800, 480);
    ui = UISystem::Install(*engine);
  }
  // The drawing system with the UI drawn over the world, as InstallPresentation wires them.
  RenderSystem* OpenOffscreen(int w = 160, int h = 100) {
    RenderSystem* r = RenderTest::OpenOffscreen(w, h);
    if (r) ui->DrawThrough(*r);
    return r;
  }
  GameObject* Load(const std::string& objects) {
    auto roots = engine->LoadSceneJson(Json::parse("{\"objects\": " + objects + "}"), "scenes/UI.json");
    return roots.empty() ? nullptr : roots.front();
  }
  // A canvas with the recorder and one button per entry: name, anchored position, size.
  static std::string ButtonJson(const std::string& name, Vec2 at, Vec2 size, const std::string& extra = "") {
    auto num = [](float v) { return std::to_string(v); };
    return R"({"name": ")" + name + R"(", "components": [
        {"type": "RectTransform", "fields": {"anchoredPosition": [)" +
           num(at.x) + ", " + num(at.y) + R"(], "sizeDelta": [)" + num(size.x) + ", " + num(size.y) + R"(]}},
        {"type": "Image"},
        {"type": "Button", "fields": {)" +
           extra + (extra.empty() ? "" : ", ") + R"("onPress": [{"target": "Log:Recorder", "method": "Pressed", "argument": ")" +
           name + R"("}],
          "onRelease": [{"target": "Log:Recorder", "method": "Released", "argument": ")" +
           name + R"("}],
          "onClick": [{"target": "Log:Recorder", "method": "Clicked", "argument": ")" +
           name + R"("}]}}]})";
  }
  Recorder* rec() { return engine->Find("Log")->GetComponent<Recorder>(); }
  Button* ButtonNamed(const std::string& path) { return engine->Find(path)->GetComponent<Button>(); }

  UISystem* ui = nullptr;
};

}  // namespace td::testing
