/*
 * Boots the application through MZAppStartup::configure with the account tests' configuration,
 * then compares what the linked code declares with what start-up installed. missingHooks() is the
 * common yardstick: it names the hooks, screens, stored entities and followers still lacking, and
 * an empty list means the wiring is complete. Screen names are checked against the sources too, by
 * a text scan that gets a test of its own on a small made-up tree. Plain tests boot by themselves
 * because several need to look at the state before start-up or to make it fail; the fixture near
 * the end boots first and then drives chat, logout and album access through the installed wiring.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <typeindex>

#include "account/APNSManager.h"
#include "account/MZKeyChainController.h"
#include "account/MZShopSwitch.h"
#include "account/MZTeamListCache.h"
#include "account/TeamEntity.h"
#include "app/MZAppStartup.h"
#include "chat/MZChatStartup.h"
#include "chat/MZMessageDataManager.h"
#include "chat/screens/MZSendChooseUserViewController.h"
#include "customers/screens/MZContactInfoController.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Hook.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AlbumSource.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/web/WebView.h"
#include "service/CoreDataEntityDeclaration.h"
#include "service/CoreDataManager.h"
#include "shell/statistics/PLHarrowenStatistics.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/app/ScreenNameScan.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZDeviceAccess.h"

namespace {

// Matches whole names only, so "session" is not found inside a longer hook name.
bool mentions(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(AppStartupTest, BootingInstallsEveryHookThatStartsAtItsDefault) {
  // Screen registrations outlive the per-test reset, as the bundle's files would: an earlier test's
  // start-up is undone here, and the screens are asked for as code asks for them.
  auto& registry = platform::ScreenRegistry::shared();
  // Each pair comes back below as a hook named "screen storyboard/identifier", for instance
  // "screen Tabbar/main_nav". A registration left by an earlier test would keep its name out of
  // the list taken before start-up.
  const std::pair<const char*, const char*> asked[] = {
      {"Signin", "MZSigninViewController"}, {"ShopManager", "adminList"}, {"MZWebViewController", "MZWebViewController"},
      {"Templet", "templet"},               {"CreateProduct", "editCommentVC"}, {"Tabbar", "main_nav"}};
  for (const auto& [storyboard, identifier] : asked) {
    registry.unregisterStoryboard(storyboard);
    EXPECT_FALSE(registry.instantiate(storyboard, identifier));
  }
  // Taken before configure() and kept as a value, so the later boot cannot change it. The loop
  // asks only that these names are among the missing, and others may be too; the exact comparison
  // with an empty list after the boot is what catches a hook left out of this loop.
  const auto before = MZAppStartup::missingHooks();
  for (const char* hook :
       {"session", "toast", "badge",
        "forced-logout presenter", "screen Signin/MZSigninViewController",
        "screen ShopManager/adminList", "screen MZWebViewController/MZWebViewController", "screen Templet/templet",
        "screen CreateProduct/editCommentVC", "screen Tabbar/main_nav", "shop-switch follower chat", "shop-switch follower goods",
        "shop-switch follower marketing", "sign-out follower chat", "sign-out follower marketing", "page hooks", "web user agent", "statistics first launch", "instance lock",
        "cashier screen", "More tab profile change", "sharing"}) {
    EXPECT_TRUE(mentions(before, hook)) << hook << " is installed before start-up";
  }

  auto booted = MZAppStartup::configure(accounttest::testConfig());
  ASSERT_TRUE(booted) << booted.error();
  EXPECT_EQ(MZAppStartup::missingHooks(), std::vector<std::string>{});
}

// Every storyboard and identifier a source passes to the registry by name, read from the sources.
TEST(AppStartupTest, EveryScreenTheSourcesAskForByNameIsRegisteredByStartUp) {
  ASSERT_TRUE(MZAppStartup::configure(accounttest::testConfig()));
  // The sources are read from disk when the test runs, two levels above the test data folder. Only
  // names the scan can resolve land in scan.screens; computed ones are kept apart and are not
  // checked by this test.
  const auto scan = apptest::scanScreenNames(std::filesystem::path(MZ_TEST_DATA_DIR) / ".." / ".." / "src");
  auto found = [&](const std::string& storyboard, const std::string& identifier) {
    return std::any_of(scan.screens.begin(), scan.screens.end(),
                       [&](const auto& s) { return s.storyboard == storyboard && s.identifier == identifier; });
  };
  // The scan reads the roads, in each of the forms they take, rather than an empty tree.
  EXPECT_TRUE(found("Chat", "chat"));
  // The sources may pass these constants by name while the scan reports their values, so finding
  // them shows that constants declared in headers were resolved. The literal pair above covers the
  // plain form.
  EXPECT_TRUE(found(MZContactInfoController::kStoryboard, MZContactInfoController::kIdentifier));
  EXPECT_TRUE(found(MZSendChooseUserViewController::kStoryboard, MZSendChooseUserViewController::kIdentifier));

  auto& registry = platform::ScreenRegistry::shared();
  // A missing registration is reported with the place that asks for it, and the loop goes on, so
  // one run lists all the unregistered names.
  for (const auto& screen : scan.screens) {
    EXPECT_TRUE(registry.hasScreen(screen.storyboard, screen.identifier))
        << screen.where << " asks for " << screen.storyboard << "/" << screen.identifier << ", which start-up does not register";
  }
}

TEST(AppStartupTest, EachScreenIsRegisteredByOnePlaceAndEveryRegisteredScreenCanBeMade) {
  ASSERT_TRUE(MZAppStartup::configure(accounttest::testConfig()));
  auto& registry = platform::ScreenRegistry::shared();
  // A second place registering a name would silently replace the first, so the order of the
  // folders' wiring would decide which screen opens. One place registering twice is harmless.
  std::map<platform::ScreenRegistry::ScreenName, std::set<std::type_index>> factories;
  // The set keeps one entry per factory type. Registering the same factory twice under a name
  // leaves its size at 1, while two different lambdas have two different types and make it 2,
  // which fails below.
  for (const auto& r : registry.recordedRegistrations()) factories[r.name].insert(*r.factory);
  for (const auto& [name, types] : factories) EXPECT_EQ(types.size(), 1u) << name.first << "/" << name.second;
  // Being registered does not prove that a screen can be built, so each factory is run. The error
  // is read only when making the screen failed, since a successful result has none to give.
  for (const auto& [storyboard, identifier] : registry.screens()) {
    auto made = registry.instantiate(storyboard, identifier);
    EXPECT_TRUE(made) << storyboard << "/" << identifier << ": " << (made ? std::string() : made.error().message);
  }
  // Building all the screens must leave the wiring as complete as start-up made it.
  EXPECT_EQ(MZAppStartup::missingHooks(), std::vector<std::string>{});
}

TEST(AppStartupTest, TheSourceScanResolvesLiteralsAndNamedConstantsAndSetsComputedNamesApart) {
  namespace fs = std::filesystem;
  const auto root = platform::AppPaths::tmp() / "scan";
  fs::create_directories(root / "a");
  fs::create_directories(root / "b");
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the scan reads it. It does not create folders, hence the two calls above.
  auto write = [&](const fs::path& file, const std::string& text) { std::ofstream(root / file) << text; };
  // MZFooChild declares no kStoryboard, so the scan has to take it from the base class. Its kAlias
  // points to a constant in another folder's header, so resolving it takes a second step.
  write("a/MZFoo.h",
        "class MZFoo : public Base {\n"
        " public:\n"
        "  static constexpr const char* kStoryboard = \"Foo\";\n"
        "  static constexpr const char* kIdentifier = \"foo\";\n"
        "};\n"
        "class MZFooChild final : public MZFoo {\n"
        "  static constexpr const char* kAlias = MZBar::kStoryboard;\n"
        "};\n");
  write("b/MZBar.h", "namespace MZBar {\ninline constexpr const char* kStoryboard = \"Bar\";\n}\n");
  write("a/MZFoo.cpp",
        "namespace {\nconstexpr const char* kLocal = \"local\";\n}\n"
        "void MZFoo::open() {\n"
        "  registry.instantiate(kStoryboard, kIdentifier);\n"
        "  auto made = [] { return registry.instantiate(kStoryboard, kLocal); };\n"
        "  registry.instantiate(MZBar::kStoryboard,\n      \"bar\");\n"
        "  // registry.instantiate(\"Commented\", \"out\");\n"
        "  registry.instantiate(storyboard, kSteps[index]);\n"
        "  registry.instantiate(MZBar::kMissing, \"x\");\n"
        "}\n"
        "void MZFooChild::open() { registry.instantiate(kStoryboard, kAlias); }\n"
        // Local wrappers of the registry, in both forms the sources use, and a wrapper's own body.
        "template <class S>\nstd::shared_ptr<S> instantiate(const char* storyboard, const char* identifier);\n"
        "void MZFoo::wrapped() {\n"
        "  auto typed = instantiate<MZFooChild>(MZFoo::kStoryboard, \"typed\");\n"
        "  auto any = instantiateAny(MZBar::kStoryboard, kLocal);\n"
        "  if (a < b && c > d) {}\n"
        "}\n");

  const auto scan = apptest::scanScreenNames(root);
  std::vector<std::string> screens;
  for (const auto& s : scan.screens) screens.push_back(s.storyboard + "/" + s.identifier + " " + s.where);
  EXPECT_EQ(screens, (std::vector<std::string>{"Foo/foo a/MZFoo.cpp:5", "Foo/local a/MZFoo.cpp:6", "Bar/bar a/MZFoo.cpp:7",
                                               "?MZBar::kMissing/x a/MZFoo.cpp:11", "Foo/Bar a/MZFoo.cpp:13",
                                               "Foo/typed a/MZFoo.cpp:17", "Bar/local a/MZFoo.cpp:18"}));
  EXPECT_EQ(scan.computed, (std::vector<std::string>{"a/MZFoo.cpp:10", "a/MZFoo.cpp:15"}));
}

// The check itself: every hook the linked code declares is installed by start-up, unless it waits
// for a screen not built yet; a waiting hook that is installed must leave the waiting list.
TEST(AppStartupTest, EveryDeclaredHookIsInstalledOrWaitsForANamedScreen) {
  ASSERT_TRUE(MZAppStartup::configure(accounttest::testConfig()));
  const auto declared = platform::declaredHooks();
  std::vector<std::string> names;
  for (const auto& hook : declared) names.push_back(hook.name);
  // The hooks of the screens the roads below cross are among them, so the list is not empty by accident.
  for (const char* hook : {"cashier screen", "share sheet closer"})
    EXPECT_TRUE(mentions(names, hook)) << hook;

  // The two lists are joined by name, and each hook must be in exactly one state: installed and
  // not waiting, or waiting and not installed.
  for (const auto& hook : declared) {
    const auto& waiting = MZAppStartup::waitingHooks();
    auto wait = std::find_if(waiting.begin(), waiting.end(), [&](const auto& w) { return hook.name == w.hook; });
    if (wait == waiting.end()) {
      EXPECT_TRUE(hook.installed()) << hook.name << ": declared, and not installed by start-up";
    } else {
      EXPECT_FALSE(hook.installed()) << hook.name << ": installed, so " << wait->waitsFor
                                     << " exists; take it off the waiting list";
    }
  }
  // The other direction: a waiting entry whose hook was renamed or removed would match nothing in
  // the loop above and stay unnoticed. Each entry must also say what it waits for.
  for (const auto& waiting : MZAppStartup::waitingHooks()) {
    EXPECT_TRUE(mentions(names, waiting.hook)) << waiting.hook << " waits, but no hook of that name is declared";
    EXPECT_STRNE(waiting.waitsFor, "");
  }
}

TEST(AppStartupTest, TheCheckNamesANewHookLeftOutAndAWaitingHookThatWasInstalled) {
  ASSERT_TRUE(MZAppStartup::configure(accounttest::testConfig()));
  {
    // Constructing a Hook declares it, so the check sees it at once, and set() alone clears it
    // from the report. The inner scope ends the declaration before the waiting case is tried.
    platform::Hook<void()> added("a hook nobody installs");
    EXPECT_EQ(MZAppStartup::missingHooks(), std::vector<std::string>{"a hook nobody installs"});
    added.set([] {});
    EXPECT_EQ(MZAppStartup::missingHooks(), std::vector<std::string>{});
  }
  // A waiting hook installed after all: a second declaration under a waiting name stands for it.
  const auto& waiting = MZAppStartup::waitingHooks();
  // front() below needs at least one entry, so an empty waiting list skips the rest of the test.
  if (waiting.empty()) GTEST_SKIP() << "no hook waits for a screen any more";
  // Two hooks now carry the waiting name, the real one unset and this one set. The exact
  // comparison shows that only the installed one is reported and that the unset one is still
  // excused.
  platform::Hook<void()> installedAfterAll(waiting.front().hook);
  installedAfterAll.set([] {});
  EXPECT_EQ(MZAppStartup::missingHooks(),
            std::vector<std::string>{std::string(waiting.front().hook) + " (installed, yet listed as waiting)"});
}

TEST(AppStartupTest, TheCheckNamesAStoredEntityOrAShopSwitchResetThatNoWiringInstalls) {
  // Each case runs while its declaration stands, on a fresh start-up, and says what the check reports.
  struct Case {
    const char* name;
    std::function<std::vector<std::string>()> check;
    std::vector<std::string> missing;
  };
  // The order matters: configure() runs before each case but not after the last one. The case that
  // unfollows chat relies on the next start-up to restore it; placed last, it would make the final
  // check fail.
  const std::vector<Case> cases = {
      {"a store declares an entity nobody registers",
       [] {
         // The declaration needs a name although nothing reads it: a temporary would be gone
         // before missingHooks() ran. The returned list is built first and the declaration ends
         // afterwards.
         const CoreDataEntityDeclaration declared{"UnwiredEntity"};
         return MZAppStartup::missingHooks();
       },
       {"entity UnwiredEntity"}},
      {"a store declares a registered entity and one nobody registers",
       [] {
         // Of the two names only the unregistered one may be reported, so the entities of one
         // declaration are judged one by one.
         const CoreDataEntityDeclaration declared{TeamEntity::kEntityName, "UnwiredEntity"};
         return MZAppStartup::missingHooks();
       },
       {"entity UnwiredEntity"}},
      {"a wiring declares a follower that does not follow",
       [] {
         const MZShopSwitch::DeclaredFollower declared("unwired owner");
         return MZAppStartup::missingHooks();
       },
       {"shop-switch follower unwired owner"}},
      {"a wired follower stops following",
       [] {
         // Here the declaration stays and the follower goes, the reverse of the case above; both
         // are reported in the same form.
         MZShopSwitch::unfollow(MZChatStartup::kShopSwitchFollower);
         return MZAppStartup::missingHooks();
       },
       {"shop-switch follower chat"}},
      {"a follower under a declared name satisfies it",
       [] {
         const MZShopSwitch::DeclaredFollower declared("late owner");
         // This follower is not removed afterwards. It does not disturb the final check, because
         // the report goes from declarations to followers and a follower without a declaration is
         // not an error.
         MZShopSwitch::follow("late owner", [](const MZShopChoice&) {});
         return MZAppStartup::missingHooks();
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(MZAppStartup::configure(accounttest::testConfig()));
    EXPECT_EQ(c.check(), c.missing);
  }
  // The declarations leave with their scope.
  EXPECT_EQ(MZAppStartup::missingHooks(), std::vector<std::string>{});
}

TEST(AppStartupTest, AnotherInstanceOnTheSameHomeFolderStopsStartUpBeforeAnythingIsInstalled) {
  // The test plays the other instance itself, which works because the lock refuses a second holder
  // even within one process. It is held in a local to the end of the test, so it still stands when
  // start-up tries.
  auto other = platform::InstanceLock::acquire();
  ASSERT_TRUE(other) << other.error();

  auto booted = MZAppStartup::configure(accounttest::testConfig());
  ASSERT_FALSE(booted);
  EXPECT_NE(booted.error().message.find("another instance of the program is running"), std::string::npos)
      << booted.error().message;
  // Two traces show how early start-up gave up: the session hook is still missing, and the
  // first-launch key was not written to the defaults.
  EXPECT_TRUE(mentions(MZAppStartup::missingHooks(), "session"));
  EXPECT_FALSE(platform::UserDefaults::standard().contains(PLHarrowenStatistics::kFirstLaunchKey));
}

TEST(AppStartupTest, TheWebPagesSeeThePlatformAgentWithTheApplicationsProductAndVersion) {
  // Read before start-up, because afterwards the agent already carries the suffix and the expected
  // text would contain it twice.
  const auto platformAgent = platform::WebView::userAgent();
  ASSERT_TRUE(MZAppStartup::configure(accounttest::testConfig()));
  EXPECT_EQ(platform::WebView::userAgent(), platformAgent + " pelora_xsm_ios/" + platform::Bundle::main().shortVersion);
  // Booting again (as each test of a booted fixture does) does not stack the suffix.
  ASSERT_TRUE(MZAppStartup::configure(accounttest::testConfig()));
  EXPECT_EQ(platform::WebView::userAgent(), platformAgent + " pelora_xsm_ios/" + platform::Bundle::main().shortVersion);
}

TEST(AppStartupTest, AnEntityRegisteredAfterTheStoreOpenedIsRefused) {
  ASSERT_TRUE(MZAppStartup::configure(accounttest::testConfig()));
  // Asking for the shared manager makes sure the store is open, which is the condition the refusal
  // below depends on.
  ASSERT_TRUE(CoreDataManager::sharedInstance());

  platform::EntityDescription late{"LateEntity", {{"name", platform::AttributeType::String}}, {}};
  auto registered = CoreDataManager::registerEntity(late);
  ASSERT_FALSE(registered);
  EXPECT_NE(registered.error().message.find("LateEntity"), std::string::npos);
  // Known entities may be registered again, as every start-up of a booted test does.
  EXPECT_TRUE(MZTeamListCache::registerEntities());
  // Runs the whole wiring once more with the store open. No value is checked; the call has to get
  // through with entities that are already known.
  MZAppStartup::wire();
}

class BootedAppTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests below can count on a
  // complete start-up.
  void SetUp() override { ASSERT_TRUE(MZAppStartup::configure(accounttest::testConfig())); }
};

TEST_F(BootedAppTest, TheChatUnreadTotalsReachThePushManagersFlagsAndTheTabBar) {
  int posts = 0;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      APNSManager::kUnreadNotification, [&](const platform::Notification& n) {
        // Only posts sent by the push manager itself count, so the same notification from another
        // sender cannot make up the expected number. The observer writes to posts by reference, so
        // it must not be called after this test ends.
        if (n.sender == &APNSManager::sharedInstance()) ++posts;
      });
  MZMessageDataManager::sharedInstance().setMessages_unread_chat(2);
  EXPECT_TRUE(APNSManager::sharedInstance().hasMessageNotification());
  EXPECT_EQ(posts, 1);
  // The flags are stored in the app group's defaults, not the standard ones. The whole object is
  // compared: a total of 2 becomes a plain true under "message", and the other three flags must be
  // present and false.
  const auto stored = platform::UserDefaults::suite(platform::UserDefaults::appGroupName()).object("UnreadNotify");
  EXPECT_EQ(stored, (nlohmann::json{{"system", false}, {"order", false}, {"fan", false}, {"message", true}}));
}

TEST_F(BootedAppTest, TheForcedLogoutAlertIsASystemAlertThatTakesTheRootScreenBack) {
  auto root = std::make_shared<platform::ViewController>();
  mztest::ui::showInWindow(root);
  // Something has to be covering the root screen, or the later check that nothing is presented
  // would pass without any dismissal.
  root->presentViewController(std::make_shared<platform::ViewController>(), false);
  mztest::settle();

  APNSManager::sharedInstance().handlePNNoticeForLogout();
  auto alert = mztest::ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "");
  EXPECT_EQ(alert->message, "你的帐号在其他设备上登录\n请重新登录");
  EXPECT_EQ(alert->buttons, std::vector<std::string>{"知道了"});
  ASSERT_TRUE(mztest::ui::pressAlertButton("知道了"));
  // Lets the dismissal's transition run out before the root screen is checked.
  mztest::ui::advance(platform::ViewController::kTransitionDuration);
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_FALSE(APNSManager::sharedInstance().logoutAlertShown());
}

TEST_F(BootedAppTest, ADeniedAlbumIsReportedByThePermissionCheck) {
  platform::AlbumSource::shared()->setAuthorization(platform::MediaAuthorization::Denied);
  // With access denied the check does two things, returning false and raising the alert examined
  // below.
  EXPECT_FALSE(MZDeviceAccess::checkPhotoPermission());
  auto alert = mztest::ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_NE(alert->message.find("照片"), std::string::npos);
  platform::AlbumSource::shared()->setAuthorization(platform::MediaAuthorization::Authorized);
  // The same call now succeeds, so the permission is read afresh each time and the earlier refusal
  // is not remembered.
  EXPECT_TRUE(MZDeviceAccess::checkPhotoPermission());
}

}  // namespace
