// A windowed start decodes the sprite sheets on other threads while this one makes the window.
// These tests run frames, make objects and read a picture here meanwhile; the ThreadSanitizer
// build (THISTLEDOWN_TSAN) runs them too.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/EngineFixture.h"
#include "engine/render/SpriteLibrary.h"

namespace td::testing {
namespace {

class SpriteDecoding : public EngineTest {};

TEST_F(SpriteDecoding, SheetsDecodedMeanwhileAreTheSameAsDecodedAtOnce) {
  const std::string folder = std::string(THISTLEDOWN_ASSETS_DIR) + "/sprites";
  SpriteLibrary atOnce;
  ASSERT_TRUE(atOnce.LoadFolder(folder).empty());
  SpriteLibrary* lib = SpriteLibrary::InstallDecodingInBackground(*engine, folder);
  for (int i = 0; i < 30; ++i) {
    engine->Destroy(engine->CreateObject("Spark"));
    engine->Frame(1.0 / 60.0);
  }
  SDL_Surface* icon =
      IMG_Load((std::string(THISTLEDOWN_ASSETS_DIR) + "/icons/thistledown-64.png").c_str());  // as the window does
  ASSERT_NE(icon, nullptr) << IMG_GetError();
  SDL_FreeSurface(icon);
  lib->FinishLoading();
  EXPECT_TRUE(lib->errors().empty());
  ASSERT_EQ(lib->SheetCount(), atOnce.SheetCount());
  for (size_t i = 0; i < atOnce.SheetCount(); ++i) {
    const SpriteSheet &a = atOnce.Sheet(static_cast<int>(i)), &b = lib->Sheet(static_cast<int>(i));
    EXPECT_EQ(a.name, b.name);
    ASSERT_TRUE(a.image && b.image);
    ASSERT_EQ(a.image->h * a.image->pitch, b.image->h * b.image->pitch);
    EXPECT_EQ(std::memcmp(a.image->pixels, b.image->pixels, static_cast<size_t>(a.image->h * a.image->pitch)), 0) << a.name;
  }
}

}  // namespace
}  // namespace td::testing
