/*
 * Plays the Sandbox scene frame by frame and checks what level events do to lives, score, coins,
 * panels, cameras and the save file. The fixture loads the scene, lets it settle and keeps raw
 * pointers to the controller and player, which Bind must fetch again after a reload. Many tests
 * call contact handlers directly with colliders made by Thing and Solid instead of waiting for
 * physics, then step frames so that delayed work such as slides, destruction and restarts can
 * happen. Where an object's end is itself the check, a Ref is held, because it reads false once
 * the object is gone.
 */
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "game/LevelFixture.h"
#include "game/objects/Collectibles.h"
#include "game/objects/Switches.h"
#include "game/presentation/Cameras.h"

namespace td {
namespace {

// The Sandbox scene: a whole level with HUD, controllers, player and floor.
class LevelPlayTest : public testing::LevelTest {
 protected:
  // The base SetUp has to come first, as it provides the engine used here; Bind comes last, when
  // the scene's objects exist and have run for ten frames.
  void SetUp() override {
    LevelTest::SetUp();
    engine->LoadSceneNow("Sandbox");
    Frames(10);
    Bind();
  }
  // Call it again after a scene load: the old objects are gone and the three pointers would
  // dangle. Without a tagged player, pc is null rather than read through a null pointer.
  void Bind() {
    gc = GameCtrl::instance.Get();
    player = engine->FindWithTag("Player");
    pc = player ? player->GetComponent<PlayerCtrl>() : nullptr;
  }
  // Reads the record back from disk, so a check against it proves that the change was written, not
  // merely made in gc->data.
  GameData Saved() { return BinaryFormatter::Deserialize(ReadBytes(SavePath())); }
  // Turns seconds into whole frames at 60 a second; the added half rounds to the nearest, so 0.35
  // gives 21 frames and 1.5 gives 90. Cutting off without it could lose a frame to float error.
  void WaitSeconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }
  // Hearts are numbered from 1 to 9. The lookups are not checked, so the HUD has to be loaded and
  // the heart findable.
  std::string HeartSprite(int i) { return engine->Find("HUD/heart" + std::to_string(i))->GetComponent<Image>()->sprite.name; }
  // A tagged object with a collider, for handing to a contact handler.
  Collider2D* Thing(const std::string& tag, Vec2 pos = {30, 5}) {
    GameObject* go = engine->CreateObject("thing_" + tag);
    go->tag = tag;
    go->transform()->SetPosition(pos);
    return go->AddComponent<BoxCollider2D>();
  }
  // Fills in just the three members that lead to the other object; the rest of the collision keeps
  // its defaults, so a handler tested this way gets no contact details.
  Collision2D Solid(Collider2D* c) {
    Collision2D col;
    col.gameObject = c->gameObject();
    col.collider = c;
    col.transform = c->transform();
    return col;
  }

  // Raw pointers into the current scene, owned by the engine and valid only until the next load.
  GameCtrl* gc = nullptr;
  GameObject* player = nullptr;
  PlayerCtrl* pc = nullptr;
};

TEST_F(LevelPlayTest, DeathWithThreeLivesSavesTwoAndReloadsWithSevenEmptyHearts) {
  ASSERT_EQ(gc->data->lives, 3);
  // The count keeps growing over the run, so it is taken before the death and compared as a
  // difference.
  const int rumbles = input->RumblesAsked();
  gc->PlayerDiedAnimation(player);
  EXPECT_EQ(input->RumblesAsked(), rumbles + 1) << "the death is felt on a controller";
  EXPECT_FALSE(pc->IsEnabled());
  EXPECT_FALSE(engine->Find("Main Camera")->GetComponent<CameraCtrl>()->IsEnabled());
  EXPECT_FALSE(player->transform()->Find("Feet")->gameObject()->activeSelf());
  WaitSeconds(1.5f);
  EXPECT_FALSE(player->activeSelf());  // hidden after the pause
  EXPECT_EQ(Saved().lives, 2);
  // A Ref and not a copy of the raw pointer: it can still be asked after the reload has destroyed
  // the controller.
  Ref<GameCtrl> old = gc;
  WaitSeconds(gc->restartDelay);
  Frames(1);
  EXPECT_FALSE(old);  // the scene was loaded again
  Bind();
  ASSERT_NE(gc, nullptr);
  Frames(1);
  // Lost lives empty the hearts from the left: with 2 of 9 lives left, hearts 1 to 7 are empty and
  // 8 and 9 full.
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(HeartSprite(i), i <= 7 ? "heart_empty" : "heart_full") << i;
}

TEST_F(LevelPlayTest, LastLifeSavesNineAndSlidesTheGameOverPanelIn) {
  gc->data->lives = 1;
  auto* panel = engine->Find("HUD/PanelGameOver")->GetComponent<RectTransform>();
  ASSERT_GT(panel->anchoredPosition.y, 100);
  gc->PlayerDied(player);
  // The record goes straight from the last life to a full set of nine, before the game over panel
  // has moved.
  EXPECT_EQ(Saved().lives, 9);
  // Waits out the restart delay and then 0.8 seconds more for the panel's slide, which must end at
  // exactly 0.
  WaitSeconds(gc->restartDelay + 0.8f);
  EXPECT_EQ(panel->anchoredPosition.y, 0);
  EXPECT_FALSE(gc->TimerOn());
  // Unlike a death with lives left, this one leads to the panel and not to a reload, so the
  // controller is still there.
  EXPECT_EQ(engine->activeScene().name, "Sandbox");
  EXPECT_NE(GameCtrl::instance.Get(), nullptr);
}

TEST_F(LevelPlayTest, DrowningTakesALifeWithoutHidingThePlayer) {
  // No frame runs between the call and the checks: the life is saved within the call itself.
  gc->PlayerDrowned(player);
  EXPECT_EQ(Saved().lives, 2);
  EXPECT_TRUE(player->activeSelf());
}

TEST_F(LevelPlayTest, OneDeathCostsOneLifeWhateverElseHappensMeanwhile) {
  gc->PlayerDiedAnimation(player);
  gc->PlayerDiedAnimation(player);  // a second deadly contact in the same step
  // This contact is deadly on its own, as the table in ContactsByTagAndKind shows; here it has to
  // be ignored because a death is already under way.
  pc->OnTriggerEnter2D(Thing("EnemyTo"));
  gc->PlayerDied(player);  // the countdown running out while knocked out
  // Just past the 1.5 seconds after which the player is hidden, so the delayed part of the death
  // has run too. Four causes, and lives go from 3 to 2 once.
  WaitSeconds(1.6f);
  EXPECT_EQ(gc->data->lives, 2);
  EXPECT_EQ(gc->Deaths(), 1);
  EXPECT_EQ(Saved().lives, 2);
}

// Leaving the game mid-level (focus lost, the background): the pause panel is up at once, the
// level stands still until the player resumes, and the record is saved for a system that may
// end the game without another word. A finished level is left as it is.
TEST_F(LevelPlayTest, LeavingTheGameMidLevelPausesAtOnceAndSaves) {
  // Two coins make the saved count differ from a fresh record, so the check for 2 below cannot
  // pass on an old or empty save.
  gc->UpdateCoinCount();
  gc->UpdateCoinCount();
  engine->SendApplicationPause(true);
  Frames(2);
  EXPECT_TRUE(gc->IsPaused());
  EXPECT_EQ(engine->timeScale(), 0);
  GameObject* panel = engine->Find("HUD/PanelPause");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->activeInHierarchy());
  EXPECT_EQ(panel->GetComponent<RectTransform>()->anchoredPosition.y, 0) << "shown whole, not stuck mid-slide";
  EXPECT_EQ(Saved().coinCount, gc->data->coinCount);
  EXPECT_EQ(Saved().coinCount, 2);

  engine->SendApplicationPause(false);
  // A full second, long enough for a resume that was merely delayed to show itself.
  Frames(60);
  EXPECT_TRUE(gc->IsPaused()) << "coming back leaves the choice to resume to the player";
  gc->HidePausePanel();
  Frames(2);
  EXPECT_EQ(engine->timeScale(), 1);

  // From here the level is finished, and the same signal that paused it above must no longer do
  // so.
  gc->LevelComplete();
  Frames(2);
  engine->SendApplicationPause(true);
  Frames(2);
  EXPECT_FALSE(gc->IsPaused());
}

TEST_F(LevelPlayTest, UnlockAndLockFollowTheTableIndexes) {
  auto& t = *gc->data->levelData;
  // The argument is one less than the table index it opens: 12 unlocks entry 13.
  gc->UnlockLevel(12);
  EXPECT_TRUE(t[13]->isUnlocked);
  const auto before = t;
  // Counting the same way, 13 and -5 would mean entries 14 and -4; both calls must leave the table
  // as it was.
  gc->UnlockLevel(13);
  gc->UnlockLevel(-5);
  EXPECT_EQ(t, before);
  t[0]->isUnlocked = true;
  // Gives every entry stars and an open lock first, so that whatever LockLevel resets, and
  // whatever it spares, can be seen.
  for (auto& e : t) e->starsAwarded = 3, e->isUnlocked = true;
  // Drops earlier lines so that the count at the end covers LockLevel alone.
  Log::ClearLines();
  gc->LockLevel();
  EXPECT_TRUE(t[0]->isUnlocked);
  EXPECT_TRUE(t[1]->isUnlocked);
  // The two resets cover different ranges: locks close on entries 2 to 13, while stars are cleared
  // on 0 to 12. Entry 13 therefore ends up locked but keeps its 3 stars.
  for (size_t i = 2; i <= 13; ++i) EXPECT_FALSE(t[i]->isUnlocked) << i;
  for (size_t i = 0; i <= 12; ++i) EXPECT_EQ(t[i]->starsAwarded, 0) << i;
  EXPECT_EQ(t[13]->starsAwarded, 3);
  // One line for each entry whose stars are cleared, 0 to 12, which makes 13.
  EXPECT_EQ(LogCount("Number of Stars Awarded = 0"), 13);
}

TEST_F(LevelPlayTest, PauseAfterTheSlideAndResumeEarlyOrLate) {
  auto* panel = engine->Find("HUD/PanelPause")->GetComponent<RectTransform>();
  auto* group = panel->GetComponent<FocusGroup>();
  gc->ShowPausePanel();
  // Find gives nothing for the hidden button, and finds it again once the panel has gone back.
  EXPECT_FALSE(engine->Find("HUD/btn_Pause"));
  EXPECT_EQ(engine->timeScale(), 0) << "the level stops on the press";
  // 21 frames in, the panel is between its resting place at 600 and its shown place at 0. The 24
  // frames waited next bring it to 45, by when the slide must be over.
  WaitSeconds(0.35f);
  EXPECT_GT(panel->anchoredPosition.y, 0) << "the slide runs on real time";
  EXPECT_LT(panel->anchoredPosition.y, 600);
  EXPECT_FALSE(gc->IsPaused());
  EXPECT_FALSE(group->IsEnabled()) << "no keys for the panel on its way";
  WaitSeconds(0.4f);
  EXPECT_EQ(engine->timeScale(), 0);
  EXPECT_EQ(panel->anchoredPosition.y, 0);
  EXPECT_TRUE(gc->IsPaused()) << "set when the slide ends";
  EXPECT_TRUE(group->IsEnabled());
  gc->HidePausePanel();  // late: already paused
  Frames(1);
  EXPECT_EQ(engine->timeScale(), 1);
  WaitSeconds(1);
  EXPECT_EQ(panel->anchoredPosition.y, 600);
  EXPECT_NE(engine->Find("HUD/btn_Pause"), nullptr);

  gc->ShowPausePanel();
  WaitSeconds(0.5f);
  gc->HidePausePanel();  // early: the pending pause is called off
  EXPECT_EQ(engine->timeScale(), 1) << "going on at once";
  // Well beyond the moment the slide would have ended. A pending pause that had not been called
  // off would stop time again in this stretch.
  WaitSeconds(2);
  EXPECT_EQ(engine->timeScale(), 1);
  EXPECT_FALSE(gc->IsPaused());
  EXPECT_FALSE(group->IsEnabled());
  EXPECT_EQ(panel->anchoredPosition.y, 600);
}

TEST_F(LevelPlayTest, EndPanelsOwnTheScreenWhenSetAndShareItWhenNot) {
  // One run per combination of the setting and the kind of end panel; in the checks below, the
  // expected result depends on own alone.
  struct Case {
    bool own;
    bool gameOver;  // else level complete
  } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.own ? "owning" : "plain") + (c.gameOver ? ", game over" : ", level complete"));
    // A fresh scene for each case, since an ended level cannot be played on; Bind then replaces
    // the pointers the load made stale.
    engine->LoadSceneNow("Sandbox");
    Frames(2);
    Bind();
    gc->endPanelsOwnScreen = c.own;
    gc->ShowPausePanel();  // on its way in when the end panel comes
    WaitSeconds(0.5f);
    if (c.gameOver)
      gc->GameOver();
    else
      gc->LevelComplete();
    WaitSeconds(1.5f);
    // An owning end panel calls off the pause that was sliding in; otherwise that pause completes
    // as if nothing had come between.
    EXPECT_EQ(engine->Find("HUD/PanelPause") == nullptr, c.own);
    EXPECT_EQ(gc->IsPaused(), !c.own);
    // Resuming normally brings the pause button back. Under an owning end panel it must stay
    // hidden, and the ShowPausePanel call after it must have no effect either.
    gc->HidePausePanel();
    Frames(1);
    EXPECT_EQ(engine->Find("HUD/btn_Pause") == nullptr, c.own);
    gc->ShowPausePanel();
    WaitSeconds(1.2f);
    EXPECT_EQ(engine->Find("HUD/PanelPause") == nullptr, c.own);
    EXPECT_EQ(gc->IsPaused(), !c.own);
  }
}

TEST_F(LevelPlayTest, TheCountdownEndShowsTheTimeUpCue) {
  GameObject* cue = gc->timeUpCue.Get();
  ASSERT_NE(cue, nullptr);
  EXPECT_FALSE(cue->activeSelf());
  gc->timeUpCue = Ref<GameObject>();  // none set: the countdown ends as plainly as before
  gc->maxTime = 0.5f;
  // Start is called again by hand so that the countdown runs from the shortened maxTime.
  gc->Start();
  WaitSeconds(0.6f);
  EXPECT_FALSE(cue->activeSelf());
  // Running out of time still costs the player the level, with or without a cue to show.
  EXPECT_FALSE(player->activeSelf());
  // The first part used up the player and cleared the cue reference, so the second begins from a
  // new scene.
  engine->LoadSceneNow("Sandbox");
  Frames(2);
  Bind();
  gc->maxTime = 0.5f;
  gc->Start();
  // 24 of the countdown's 30 frames: the cue must still be hidden. The 12 frames that follow bring
  // it to 36, past the end.
  WaitSeconds(0.4f);
  EXPECT_FALSE(gc->timeUpCue->activeSelf());
  WaitSeconds(0.2f);
  EXPECT_TRUE(gc->timeUpCue->activeSelf());
  // The countdown is about a tenth of a second past its end here, yet the text stops at 0 and
  // shows no negative time.
  EXPECT_EQ(engine->Find("HUD/txt_Timer")->GetComponent<Text>()->Shown(), "Timer: 0");
}

TEST_F(LevelPlayTest, StompScoresAtOnceButAShotEnemyOnlyLeavesABigCoin) {
  const int score = gc->data->score;
  GameObject* e1 = Thing("Enemy")->gameObject();
  gc->PlayerStompsEnemy(e1);
  // Contacts are told apart by tag, so a stomped enemy that loses its tag can no longer hurt the
  // player while it is still in the scene.
  EXPECT_EQ(e1->tag, "Untagged");
  EXPECT_EQ(gc->data->score, score + gc->enemyValue);
  GameObject* e2 = Thing("Enemy", {40, 3})->gameObject();
  // A depth of 7 that differs from the 20 expected of the coin, to show that the coin takes its
  // place from the enemy but not its depth.
  e2->transform()->SetPosition({40, 3, 7});
  gc->BulletHitEnemy(e2->transform());
  EXPECT_EQ(gc->data->score, score + gc->enemyValue);
  Frames(1);
  GameObject* coin = engine->FindWithTag("BigCoin");
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->transform()->position().z, 20);
  EXPECT_NEAR(coin->transform()->position().x, 40, 1e-4);
  // These counts cover both enemies, so just one of the two kills has the explosion and its sound.
  EXPECT_EQ(CountNamed("SFX_EnemyExplosion"), 1);
  EXPECT_EQ(PlayedCount("enemyExplosion"), 1);
  // The shot pays out only now, through the coin's own value, when the player touches it.
  pc->OnCollisionEnter2D(Solid(coin->GetComponent<BoxCollider2D>()));
  EXPECT_EQ(gc->data->score, score + gc->enemyValue + gc->bigCoinValue);
}

// A stomp stops the world for the player's hit-stop (four frames as shipped); a jump pressed
// in it is kept and acts when it ends, but nothing is kept across a pause.
TEST_F(LevelPlayTest, AStompStopsTheWorldForAFewFramesAndKeepsTheJumpPressedInIt) {
  ASSERT_GT(pc->stompHitStop, 0);
  // The setting is in seconds; rounding to the nearest frame keeps float error from giving 3
  // instead of 4.
  const int frames = static_cast<int>(std::lround(pc->stompHitStop * 60));
  auto* rb = pc->GetComponent<Rigidbody2D>();
  // Counts frames until time runs again. The limit of 30 turns a stop that never ends into a
  // failed check instead of an endless loop.
  auto stoppedFrames = [&] {
    int n = 0;
    while (engine->timeScale() == 0 && n < 30) {
      Frames(1);
      ++n;
    }
    return n;
  };
  // Lets the player come to rest on the floor, since the jump tested below needs the ground.
  Frames(30);
  ASSERT_TRUE(pc->isGrounded);
  audio->ClearPlayed();
  gc->PlayerStompsEnemy(Thing("Enemy")->gameObject());
  const Vec3 at = player->transform()->position();
  const double t = engine->time();
  // Pressed and let go inside the stop, so by the time it ends the button is up and only a
  // remembered press can cause the jump.
  input->SetScripted("Jump", 1);
  Frames(1);
  input->SetScripted("Jump", 0);
  // The added 1 is the frame already run during the press: with a stop of four frames, the loop
  // sees the other three.
  EXPECT_EQ(stoppedFrames() + 1, frames);
  EXPECT_EQ(player->transform()->position(), at);
  // Game time has not moved at all, so timers that run on it lose nothing to the stop.
  EXPECT_EQ(engine->time(), t);
  EXPECT_EQ(PlayedCount("playerJump"), 0);
  Frames(2);
  EXPECT_EQ(PlayedCount("playerJump"), 1);  // the press was kept for the end of the stop
  EXPECT_GT(rb->velocity().y, 5);
  // Time to come down again; the next part needs the player on the ground.
  Frames(90);
  // Paused in the middle of one: presses in it are gone when play resumes.
  ASSERT_TRUE(pc->isGrounded);
  gc->PlayerStompsEnemy(Thing("Enemy")->gameObject());
  Frames(1);
  // The pause begins while the hit-stop still holds the world, so two reasons to stand still
  // overlap and resuming must clear both.
  gc->ShowPausePanel();
  input->SetScripted("Jump", 1);
  Frames(1);
  input->SetScripted("Jump", 0);
  Frames(60);
  gc->HidePausePanel();
  Frames(5);
  EXPECT_EQ(PlayedCount("playerJump"), 1);
  EXPECT_EQ(engine->timeScale(), 1);
  // Switched off on the Options page: no stop.
  ASSERT_TRUE(engine->options().Set("hitStop", "off"));
  gc->PlayerStompsEnemy(Thing("Enemy")->gameObject());
  // Checked before a frame has run as well as after, so a stop of even one frame would be noticed.
  EXPECT_EQ(engine->timeScale(), 1);
  Frames(1);
  EXPECT_EQ(engine->timeScale(), 1);
}

TEST_F(LevelPlayTest, ContactsByTagAndKind) {
  // One row per contact: the tag, whether it is a trigger, and the changes expected. Many tags
  // react to just one kind of contact, so the other kind has a row that expects nothing. The row
  // with a lower-case coin shows that tags are matched by case.
  struct Case {
    const char* tag;
    bool trigger;
    int coins, score;  // changes
    bool dies, canFire, verticalCameraOff;
    const char* effect;  // spawned template, or ""
    const char* sound;   // played clip, or ""
  } cases[] = {
      {"Coin", true, 1, 10, false, false, false, "SFX_CoinPickup", "coinPickup"},
      {"coin", true, 0, 0, false, false, false, "", ""},
      {"Coin", false, 0, 0, false, false, false, "", ""},
      {"BigCoin", false, 1, 50, false, false, false, "SFX_BulletPickup", "coinPickup"},
      {"BigCoin", true, 0, 0, false, false, false, "", ""},
      {"Water", true, 0, 0, false, false, false, "SFX_Splash", "waterSplash"},
      {"Water", false, 0, 0, false, false, false, "", ""},
      {"Powerup_Bullet", true, 0, 0, false, true, false, "SFX_BulletPickup", "powerUp"},
      {"Enemy", false, 0, 0, true, false, false, "", "playerDied"},
      {"Enemy", true, 0, 0, true, false, true, "", "playerDied"},
      {"EnemyTo", true, 0, 0, true, false, false, "", "playerDied"},
      {"EnemyTo", false, 0, 0, false, false, false, "", ""},
      {"Breakable", true, 0, 0, false, false, false, "", ""},
  };
  for (const auto& c : cases) {
    // Deaths and the power-up would carry over into the next row, so each begins with a new scene.
    engine->LoadSceneNow("Sandbox");
    Frames(2);
    Bind();
    // Switched on by hand, so that finding it off afterwards can only be the work of the contact.
    engine->Find("Main Camera")->GetComponent<CameraVertical>()->SetEnabled(true);
    audio->ClearPlayed();
    const int coins = gc->data->coinCount, score = gc->data->score;
    Collider2D* other = Thing(c.tag);
    if (c.trigger)
      pc->OnTriggerEnter2D(other);
    else
      pc->OnCollisionEnter2D(Solid(other));
    const std::string what = std::string(c.tag) + (c.trigger ? " trigger" : " solid");
    EXPECT_EQ(gc->data->coinCount - coins, c.coins) << what;
    EXPECT_EQ(gc->data->score - score, c.score) << what;
    EXPECT_EQ(gc->DeathUnderWay(), c.dies) << what;
    EXPECT_EQ(pc->canFire, c.canFire) << what;
    EXPECT_EQ(!engine->Find("Main Camera")->GetComponent<CameraVertical>()->IsEnabled(), c.verticalCameraOff) << what;
    // Looks at all three effects and not just the expected one, so a wrong or extra effect fails
    // too.
    for (const char* fx : {"SFX_CoinPickup", "SFX_BulletPickup", "SFX_Splash"})
      EXPECT_EQ(CountNamed(fx), std::string(c.effect) == fx ? 1 : 0) << what << " " << fx;
    EXPECT_EQ(audio->Played().size(), std::string(c.sound).empty() ? 0u : 1u) << what;
    // Guards the index: rows without a sound leave the list empty.
    if (!audio->Played().empty()) {
      EXPECT_EQ(audio->Played()[0].clip, c.sound) << what;
    }
  }
}

TEST_F(LevelPlayTest, EffectsOffStillCountAndASecondPowerUpOnlyPlaysAndGoes) {
  pc->sfxOn = false;
  pc->OnTriggerEnter2D(Thing("Coin"));
  EXPECT_EQ(gc->data->coinCount, 1);
  EXPECT_EQ(CountNamed("SFX_CoinPickup"), 0);
  // The setting drops the spawned effect only; the coin still counts and its sound still plays.
  EXPECT_EQ(PlayedCount("coinPickup"), 1);
  pc->OnTriggerEnter2D(Thing("Powerup_Bullet"));
  EXPECT_TRUE(pc->canFire);
  EXPECT_EQ(CountNamed("SFX_BulletPickup"), 0);
  pc->sfxOn = true;
  Collider2D* second = Thing("Powerup_Bullet");
  // Taken before the contact, because the handler has the object destroyed and the frame after it
  // carries that out.
  Ref<GameObject> secondObj = second->gameObject();
  pc->OnTriggerEnter2D(second);
  Frames(1);
  EXPECT_FALSE(secondObj);
  // Both pickups made the sound, but only the second, with effects on again, spawned one.
  EXPECT_EQ(PlayedCount("powerUp"), 2);
  EXPECT_EQ(CountNamed("SFX_BulletPickup"), 1);
  EXPECT_TRUE(pc->canFire);
}

TEST_F(LevelPlayTest, BulletsPassThePlayerDieOnWallsAndKillEnemies) {
  // FireBullets does nothing without the power-up.
  pc->canFire = true;
  // Fires and looks the bullet up by name, so no earlier one may still be alive or Find could
  // return that instead. The name assumes a player facing right, as at the start.
  auto fire = [&] {
    pc->FireBullets();
    Frames(1);
    return engine->Find("Bullet_Right");
  };
  // Through the player, gone on a wall.
  GameObject* b = fire();
  ASSERT_NE(b, nullptr);
  Ref<GameObject> bullet = b;
  b->GetComponent<PlayerBulletCtrl>()->OnCollisionEnter2D(Solid(player->GetComponent<BoxCollider2D>()));
  Frames(1);
  EXPECT_TRUE(bullet);
  b->GetComponent<PlayerBulletCtrl>()->OnTriggerEnter2D(Thing("Coin"));
  Frames(1);
  EXPECT_TRUE(bullet);
  // A solid contact with something that is neither player nor enemy ends the bullet, without the
  // explosion an enemy would give.
  b->GetComponent<PlayerBulletCtrl>()->OnCollisionEnter2D(Solid(Thing("Ground")));
  Frames(1);
  EXPECT_FALSE(bullet);
  EXPECT_EQ(CountNamed("SFX_EnemyExplosion"), 0);
  // On an enemy, by trigger and by solid contact.
  for (bool trigger : {true, false}) {
    Ref<GameObject> bl = fire();
    Collider2D* enemy = Thing("Enemy", {50, 2});
    Ref<GameObject> enemyObj = enemy->gameObject();
    if (trigger)
      bl->GetComponent<PlayerBulletCtrl>()->OnTriggerEnter2D(enemy);
    else
      bl->GetComponent<PlayerBulletCtrl>()->OnCollisionEnter2D(Solid(enemy));
    Frames(1);
    EXPECT_FALSE(bl) << trigger;
    EXPECT_FALSE(enemyObj) << trigger;
  }
  // One coin for each enemy killed, whichever kind of contact killed it.
  EXPECT_EQ(CountNamed("BigCoin"), 2);
  // A real flight into a wall.
  Load(Block("Wall", {player->transform()->position().x + 4, 1}, {1, 2}));
  // The player tests show a bullet going 12 units a second; at that speed 4 units take 20 frames,
  // so 30 leave some room.
  Ref<GameObject> flying = fire();
  Frames(30);
  EXPECT_FALSE(flying);
}

TEST_F(LevelPlayTest, CoinsVanishOrFlyAndAreCollected) {
  auto* vanish = engine->Find("Coin1")->GetComponent<CoinCtrl>();
  auto* fly = engine->Find("Coin0")->GetComponent<CoinCtrl>();
  Ref<GameObject> vanishObj = vanish->gameObject();
  // The counter's collector takes only coins already picked up: one the view passes over stays.
  auto* collector = engine->FindObjectOfType<CoinsCollector>();
  ASSERT_NE(collector, nullptr);
  // Neither coin has been picked up, so the collector must leave both alone, the flying kind and
  // the vanishing kind.
  collector->OnTriggerEnter2D(fly->GetComponent<BoxCollider2D>());
  collector->OnTriggerEnter2D(vanish->GetComponent<BoxCollider2D>());
  Frames(1);
  ASSERT_TRUE(vanishObj);
  ASSERT_TRUE(fly->gameObject());
  vanish->OnTriggerEnter2D(Thing("Enemy"));  // only the player counts
  Frames(1);
  EXPECT_TRUE(vanishObj);
  vanish->OnTriggerEnter2D(player->GetComponent<BoxCollider2D>());
  Frames(1);
  EXPECT_FALSE(vanishObj);

  // A quarter of the remaining way per frame, which gives round numbers to check below.
  fly->speed = 0.25f;
  EXPECT_FALSE(fly->ReceivesUpdates()) << "a coin waiting to be picked up costs no Update";
  fly->OnTriggerEnter2D(player->GetComponent<BoxCollider2D>());
  EXPECT_EQ(fly->gameObject()->layer, 0);
  EXPECT_TRUE(fly->ReceivesUpdates());
  const Vec3 start = fly->transform()->position();
  engine->SetTimeScale(0);  // the flight goes on per frame, even paused; the camera stands still
  // Stops the level as the pause does; with the camera still, the target stays put and the shares
  // covered can be compared between frames.
  gc->SetPause();
  Frames(1);
  const Vec3 target = fly->TargetPosition();
  // The share of the way from start to target covered so far: 0 at the pickup, 1 on arrival.
  auto covered = [&] { return (fly->transform()->position() - start).Length() / (target - start).Length(); };
  EXPECT_NEAR(covered(), 0.25f, 1e-3);
  Frames(1);
  // The second frame covers a quarter of the three quarters left: 1/4 + 3/16 = 7/16.
  EXPECT_NEAR(covered(), 7.0f / 16.0f, 1e-3);
  gc->HidePausePanel();
  Ref<GameObject> flyObj = fly->gameObject();
  Frames(60);
  EXPECT_FALSE(flyObj);  // the collector on its path took it
}

TEST_F(LevelPlayTest, KeysInOrderAndTheLeverTwice) {
  // Loaded on top of the Sandbox: the player, controller and HUD from SetUp are used further on
  // without another Bind.
  engine->LoadSceneJson(
      Json::parse(R"({"objects": [{"template": "Key1", "position": [30, 9]}, {"template": "Key0", "position": [32, 9]},
    {"name": "Dog", "position": [40, 9], "components": [{"type": "Rigidbody2D", "fields": {"gravityScale": 0}}]},
    {"name": "Stairs", "position": [41, 9], "components": [{"type": "BoxCollider2D"}]},
    {"name": "Lever", "position": [42, 9], "components": [{"type": "SpriteRenderer", "fields": {"sprite": "lever_off"}},
      {"type": "BoxCollider2D", "fields": {"isTrigger": true}},
      {"type": "LeverCtrl", "fields": {"dog": "Dog", "jumpSpeed": [0, 300], "stairs": ["Stairs"], "leverPulled": "lever_on"}}]}]})"),
      "scenes/Keys.json");
  // The Sandbox has no keys: its slots are hidden until keys of the level start.
  for (const char* slot : {"HUD/key0", "HUD/key1", "HUD/key2"}) EXPECT_FALSE(engine->Find(slot)) << slot;
  Frames(1);
  for (const char* slot : {"HUD/key0", "HUD/key1", "HUD/key2"}) EXPECT_TRUE(engine->Find(slot)) << slot;
  auto* key1 = engine->Find("Key1")->GetComponent<KeyCtrl>();
  auto* key0 = engine->Find("Key0")->GetComponent<KeyCtrl>();
  audio->ClearPlayed();
  // Key 1 is taken before key 0, so the finds may come in any order. One key alone leaves the
  // countdown running.
  key1->OnTriggerEnter2D(player->GetComponent<BoxCollider2D>());
  EXPECT_EQ(engine->Find("HUD/key1")->GetComponent<Image>()->sprite.name, "key_slot_full");
  EXPECT_EQ(PlayedCount("keyFound"), 1);
  EXPECT_EQ(CountNamed("SFX_BulletPickup"), 1);
  EXPECT_TRUE(gc->TimerOn());
  Frames(1);
  EXPECT_FALSE(engine->Find("Key1"));
  // Key 0 completes the pair: the sign platform shows and the countdown stops.
  GameObject* sign = engine->CreateObject("SignPlatform");
  // Hidden first, so that seeing it active later proves the second key did it.
  sign->SetActive(false);
  gc->signPlatform = sign;
  key0->OnTriggerEnter2D(player->GetComponent<BoxCollider2D>());
  EXPECT_TRUE((*gc->data->keyFound)[0] && (*gc->data->keyFound)[1]);
  EXPECT_TRUE(sign->activeSelf());
  EXPECT_FALSE(gc->TimerOn());

  auto* lever = engine->Find("Lever")->GetComponent<LeverCtrl>();
  auto* dog = engine->Find("Dog")->GetComponent<Rigidbody2D>();
  Frames(1);
  lever->OnTriggerEnter2D(player->GetComponent<BoxCollider2D>());
  // Read before another frame runs, while the force from the lever's jumpSpeed is still waiting
  // for the physics step.
  EXPECT_EQ(dog->pendingForce(), Vec2(0, 300));
  EXPECT_FALSE(engine->Find("Stairs")->GetComponent<BoxCollider2D>()->IsEnabled());
  EXPECT_EQ(lever->GetComponent<SpriteRenderer>()->sprite.name, "lever_on");
  WaitSeconds(1);
  // A second pull while the completion from the first is still pending; the level must end up
  // completed with both.
  lever->OnTriggerEnter2D(player->GetComponent<BoxCollider2D>());  // again: one more completion
  WaitSeconds(2.1f);
  EXPECT_TRUE(gc->LevelCompleted());
  EXPECT_FALSE(engine->Find("HUD/PanelMobileUI"));
  EXPECT_NE(engine->Find("HUD/PanelLevelComplete"), nullptr);
}

}  // namespace
}  // namespace td
