/*
 * Fills a TypeRegistry with the engine's types and then the game's, tying each C++ class to a text
 * name. The code is one straight run of calls with no branches and no state of its own: whatever
 * is remembered lives in the registry passed in. Classes that go through addComponent and those
 * that go through addAsset are kept apart by the call used, not by the name. A new game class
 * needs two edits here, its header among the includes and its line in the function.
 */
#include "game_registration.h"

#include "ads/ADSMananger.h"
#include "ads/AdBannerStrip.h"
#include "ads/MainThreadWorker.h"
#include "ads/VideoAdOverlay.h"
#include "ads/VideoAdScreen.h"
#include "audio/ActiveMusic.h"
#include "audio/ActiveSfxFinalScene.h"
#include "audio/MicroAnimSound.h"
#include "audio/SFXMenuAnim.h"
#include "audio/SOSoundManager.h"
#include "audio/SoundAnimActive.h"
#include "audio/SoundManager.h"
#include "audio/SoundManagerMenu.h"
#include "audio/VibrationTest.h"
#include "game/GameManager.h"
#include "level/CameraHandlerV1.h"
#include "level/LevelLoader.h"
#include "mechanics/BirdEvents.h"
#include "mechanics/BlockCount.h"
#include "mechanics/BlockCountChild.h"
#include "mechanics/BoresHunter.h"
#include "mechanics/CannonAttack.h"
#include "mechanics/CoinCollectable.h"
#include "mechanics/Collectables.h"
#include "mechanics/CubeRotationChild.h"
#include "mechanics/CubeRotations.h"
#include "mechanics/ET_Bullet.h"
#include "mechanics/ET_Enemy.h"
#include "mechanics/EspinhosPassagem.h"
#include "mechanics/FatherBoresHunter.h"
#include "mechanics/MecanicWatherFall.h"
#include "mechanics/MecanicWatherFallChild.h"
#include "mechanics/Portal.h"
#include "mechanics/RelectCannon.h"
#include "mechanics/SawBehaviour.h"
#include "mechanics/SawHandler.h"
#include "mechanics/SawProjectCannok.h"
#include "mechanics/SquareMudInGame.h"
#include "mechanics/StickyBoxBehaviour.h"
#include "mechanics/StickyBoxHandler.h"
#include "mechanics/TimeCompeticao.h"
#include "persistence/BancoDeDados.h"
#include "persistence/DesabledLoad.h"
#include "persistence/JsonLoad.h"
#include "persistence/SOLogoHoofrun.h"
#include "persistence/SOPlayer.h"
#include "persistence/TimeTransistorSO.h"
#include "platform/PlatformTypes.h"
#include "platform/reflect/TypeRegistry.h"
#include "player/PlayerControl.h"
#include "player/TriggerPlayer.h"
#include "shop/AlinhamentoTop.h"
#include "shop/CardShop.h"
#include "shop/FixedHudMenu.h"
#include "shop/LojaRise.h"
#include "shop/MissionManagerMenu.h"
#include "shop/ShopSistem.h"
#include "shop/SkinMenuManager.h"
#include "ui/ActiveGameObject.h"
#include "ui/AnimationSceneLogo.h"
#include "ui/ButtonURLRedirect.h"
#include "ui/CollisionNextFinalScene.h"
#include "ui/DesabledAnimator.h"
#include "ui/FaseChalTutorial.h"
#include "ui/FinalGameCredits.h"
#include "ui/HQAnim.h"
#include "ui/HQAnimFather.h"
#include "ui/HoldButton.h"
#include "ui/HudShortcuts.h"
#include "ui/LevelsManager.h"
#include "ui/ManagerEndGameScene.h"
#include "ui/MenuSettings.h"
#include "ui/SceneMenuScenes.h"
#include "ui/SceneMenuScenesAnim.h"
#include "ui/ScrollContentFollow.h"
#include "ui/TextBordDouble.h"
#include "ui/TimeTransition.h"
#include "ui/TutorialPlayer.h"
#include "ui/TutorialWinGame.h"
#include "ui/UIManager.h"
#include "ui/UsableWhilePlaying.h"
#include "ui/WinStars.h"

namespace barn {

// The function has no guard against a second run: a repeated call goes through every line again,
// so calling it twice works only as long as the registry and registerPlatformTypes accept a name
// they already hold. Keep that in mind before adding a step here that must happen once.
void registerAllTypes(TypeRegistry& registry) {
  // The platform's types go in first, so the registry already holds them when the game's own
  // classes are added below.
  registerPlatformTypes(registry);
  // The template argument picks the class and the string gives its runtime name. The compiler does
  // not compare the two, so a pasted line with only one of them changed still builds and ties a
  // name to the wrong class. In this list both are spelled alike, letter for letter, and a renamed
  // class leaves its string as it was.
  registry.addComponent<MainThreadWorker>("MainThreadWorker");
  registry.addComponent<ADSMananger>("ADSMananger");
  registry.addComponent<VideoAdOverlay>("VideoAdOverlay");
  registry.addComponent<VideoAdScreen>("VideoAdScreen");
  registry.addComponent<AdBannerStrip>("AdBannerStrip");
  registry.addComponent<JsonLoad>("JsonLoad");
  registry.addComponent<DesabledLoad>("DesabledLoad");
  registry.addComponent<BancoDeDados>("BancoDeDados");
  // These four lines are the game's data assets and use addAsset; the game's other types here use
  // addComponent. The choice follows what the class is, so a new data asset belongs with this
  // group.
  registry.addAsset<SOPlayer>("SOPlayer");
  registry.addAsset<SOLogoHoofrun>("SOLogoHoofrun");
  registry.addAsset<TimeTransistorSO>("TimeTransistorSO");
  registry.addAsset<SOSoundManager>("SOSoundManager");
  // SoundManager is a component, while SOSoundManager just above is an asset. The names differ by
  // two letters, so check both the call and the class when editing either line.
  registry.addComponent<SoundManager>("SoundManager");
  registry.addComponent<ShopSistem>("ShopSistem");
  registry.addComponent<CardShop>("CardShop");
  registry.addComponent<SkinMenuManager>("SkinMenuManager");
  registry.addComponent<AlinhamentoTop>("AlinhamentoTop");
  registry.addComponent<LojaRise>("LojaRise");
  registry.addComponent<FixedHudMenu>("FixedHudMenu");
  registry.addComponent<MissionManagerMenu>("MissionManagerMenu");
  registry.addComponent<HoldButton>("HoldButton");
  registry.addComponent<ScrollContentFollow>("ScrollContentFollow");
  // LevelLoader exposes one field per palette colour through its reflect method, so a new tile
  // colour needs no change here.
  registry.addComponent<LevelLoader>("LevelLoader");
  // This component works on the first two children of its rig. Registering the class does not
  // create or check them; they have to come with the object that carries it.
  registry.addComponent<CameraHandlerV1>("CameraHandlerV1");
  registry.addComponent<UIManager>("UIManager");
  registry.addComponent<DesabledAnimator>("DesabledAnimator");
  registry.addComponent<ButtonURLRedirect>("ButtonURLRedirect");
  registry.addComponent<WinStars>("WinStars");
  registry.addComponent<HudShortcuts>("HudShortcuts");
  registry.addComponent<UsableWhilePlaying>("UsableWhilePlaying");
  // Only the component is named here. Its ModeGame enum has no line of its own, because the texts
  // "history" and "arcade" come from the EnumNames specialisation beside the enum in its header.
  registry.addComponent<GameManager>("GameManager");
  registry.addComponent<AnimationSceneLogo>("AnimationSceneLogo");
  registry.addComponent<ActiveMusic>("ActiveMusic");
  registry.addComponent<ActiveSfxFinalScene>("ActiveSfxFinalScene");
  registry.addComponent<MicroAnimSound>("MicroAnimSound");
  registry.addComponent<SFXMenuAnim>("SFXMenuAnim");
  registry.addComponent<SoundAnimActive>("SoundAnimActive");
  registry.addComponent<SoundManagerMenu>("SoundManagerMenu");
  registry.addComponent<ActiveGameObject>("ActiveGameObject");
  registry.addComponent<FaseChalTutorial>("FaseChalTutorial");
  registry.addComponent<FinalGameCredits>("FinalGameCredits");
  // HQAnim and HQAnimFather are two classes with a line each. The same goes for the other pairs
  // with similar names, such as BlockCount and BlockCountChild: one line names exactly one class.
  registry.addComponent<HQAnim>("HQAnim");
  registry.addComponent<HQAnimFather>("HQAnimFather");
  registry.addComponent<ManagerEndGameScene>("ManagerEndGameScene");
  registry.addComponent<TextBordDouble>("TextBordDouble");
  registry.addComponent<TimeTransition>("TimeTransition");
  registry.addComponent<TutorialPlayer>("TutorialPlayer");
  registry.addComponent<TutorialWinGame>("TutorialWinGame");
  registry.addComponent<SceneMenuScenes>("SceneMenuScenes");
  registry.addComponent<SceneMenuScenesAnim>("SceneMenuScenesAnim");
  registry.addComponent<MenuSettings>("MenuSettings");
  registry.addComponent<LevelsManager>("LevelsManager");
  // GameManager.h only forward-declares PlayerControl, so the full class definition comes from the
  // separate include of its own header above.
  registry.addComponent<PlayerControl>("PlayerControl");
  registry.addComponent<TriggerPlayer>("TriggerPlayer");
  registry.addComponent<CoinCollectable>("CoinCollectable");
  registry.addComponent<Collectables>("Collectables");
  registry.addComponent<BirdEvents>("BirdEvents");
  registry.addComponent<SawHandler>("SawHandler");
  registry.addComponent<SawBehaviour>("SawBehaviour");
  registry.addComponent<CannonAttack>("CannonAttack");
  registry.addComponent<SawProjectCannok>("SawProjectCannok");
  registry.addComponent<RelectCannon>("RelectCannon");
  registry.addComponent<FatherBoresHunter>("FatherBoresHunter");
  registry.addComponent<BoresHunter>("BoresHunter");
  registry.addComponent<EspinhosPassagem>("EspinhosPassagem");
  registry.addComponent<MecanicWatherFall>("MecanicWatherFall");
  registry.addComponent<MecanicWatherFallChild>("MecanicWatherFallChild");
  registry.addComponent<SquareMudInGame>("SquareMudInGame");
  registry.addComponent<BlockCount>("BlockCount");
  registry.addComponent<BlockCountChild>("BlockCountChild");
  registry.addComponent<ET_Enemy>("ET_Enemy");
  registry.addComponent<ET_Bullet>("ET_Bullet");
  registry.addComponent<TimeCompeticao>("TimeCompeticao");
  registry.addComponent<CollisionNextFinalScene>("CollisionNextFinalScene");
  registry.addComponent<StickyBoxHandler>("StickyBoxHandler");
  registry.addComponent<StickyBoxBehaviour>("StickyBoxBehaviour");
  registry.addComponent<CubeRotations>("CubeRotations");
  registry.addComponent<CubeRotationChild>("CubeRotationChild");
  registry.addComponent<Portal>("Portal");
  // The last entry has no special role: nothing runs after it, and the function returns nothing,
  // so a caller learns of a problem only through what the registry itself does.
  registry.addComponent<VibrationTest>("VibrationTest");
}

}  // namespace barn
