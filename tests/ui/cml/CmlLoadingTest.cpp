// How a built document reaches its page handler and the language: the
// content-loaded notification once per build, whoever reports the build,
// and "ml_" texts in each culture.
#include <gtest/gtest.h>

#include "CmlTestSupport.h"
#include "app/startup/CLanguageDictionary.h"
#include "pages/CDynamicClass.h"
#include "pages/CRegisteredHandlers.h"
#include "pages/CStubHandler.h"
#include "platform/text/Utf.h"
#include "ui/cml/CCmlController.h"
#include "ui/cml/CCmlDictionaryLanguage.h"
#include "ui/cml/CCmlParser.h"
#include "ui/controls/CUIDialog.h"
#include "ui/controls/CxSkinStatic2.h"
#include "ui/controls/IxUIDialogEnvironment.h"

namespace {

// An empty merged-dictionaries document. Each skin folder below writes it as
// DesignDictResource.cml beside its documents.
constexpr const char* kDictionary = "<ResourceDictionary.MergedDictionaries/>";

// The program's environment of markup-loaded dialogs, building through the
// controller.
class Environment : public IxUIDialogEnvironment {
  public:
    explicit Environment(CCmlController& controller) : controller_(controller) {}
    // Resolves the dialog's name to a document path and builds straight into the dialog. It passes
    // a null rectangle, which asks for a window build rather than a placed page.
    bool LoadWindow(CUIDialog& dialog, const std::wstring& name) override {
        return controller_.LoadWindow(controller_.DocumentPath(name), &dialog, nullptr);
    }
    // Registration and messages are no-ops, since these tests only observe loading.
    void RegisterDialog(CUIDialog&) override {}
    void UnregisterDialog(CUIDialog&) override {}
    void ShowMessage(std::intptr_t) override {}

  private:
    // Held by reference, so the controller must outlive the environment; the test declares the
    // controller first.
    CCmlController& controller_;
};

// The count is static, so the test reads it without reaching the handler. It must be reset before
// use because it persists across tests.
class CountingHandler : public CDynamicObject {
  public:
    static inline int loads = 0;

  protected:
    void OnContentLoaded() override { ++loads; }
};

TEST(CmlLoading, HandlerOfAMarkupDialogHearsOnceThatItsDocumentIsBuilt) {
    cml_test::SkinFolder skin;
    skin.Write("DesignDictResource.cml", kDictionary);
    skin.Write("DialogProbe.cml",
               "<Window Name=\"DialogProbe\" Width=\"120\" Height=\"80\">"
               "<Button Name=\"BtnClose\" Width=\"10\" Height=\"10\"/></Window>");
    ASSERT_TRUE(CDynamicClass::Register(L"DialogProbe",
                                        [] { return std::make_unique<CountingHandler>(); }));
    CRegisteredHandlers handlers;
    // No language is given, so texts stay as written. The registered-handlers factory supplies the
    // page handler.
    CCmlController controller(skin.Path(), nullptr, &handlers);
    Environment environment(controller);
    CUIDialog::SetEnvironment(&environment);
    cml_test::Window window;
    CountingHandler::loads = 0;
    {
        // The markup layer reports the build (NotifyLoaded) and so does the
        // dialog's initialisation: one OnLoaded.
        CUIDialog dialog(window.loop, L"DialogProbe");
        // Pump runs any queued work before the count is read, so a deferred notification is
        // counted.
        ASSERT_TRUE(dialog.Open());
        window.Pump();
        EXPECT_EQ(CountingHandler::loads, 1);
        ASSERT_NE(dialog.GetPageHandler(), nullptr);
        EXPECT_EQ(dialog.Width(), 120);

        // Building the document again is a new build: one more.
        ASSERT_TRUE(
            controller.LoadWindow(controller.DocumentPath(L"DialogProbe"), &dialog, nullptr));
        dialog.GetPageHandler()->OnLoaded(dialog);
        window.Pump();
        EXPECT_EQ(CountingHandler::loads, 2);
    }
    CUIDialog::SetEnvironment(nullptr);
    CDynamicClass::Unregister(L"DialogProbe");
}

// Duplicate and empty names are refused. Lookup matches case exactly, so "probe" finds nothing,
// and Create after Unregister returns null.
TEST(CmlLoading, HandlerRegistryMakesByNameOnceEach) {
    EXPECT_TRUE(
        CDynamicClass::Register(L"Probe", [] { return std::make_unique<CDynamicObject>(); }));
    EXPECT_FALSE(
        CDynamicClass::Register(L"Probe", [] { return std::make_unique<CDynamicObject>(); }));
    EXPECT_FALSE(CDynamicClass::Register(L"", [] { return std::make_unique<CDynamicObject>(); }));
    EXPECT_NE(CDynamicClass::Create(L"Probe"), nullptr);
    EXPECT_EQ(CDynamicClass::Create(L"probe"), nullptr);
    CDynamicClass::Unregister(L"Probe");
    EXPECT_EQ(CDynamicClass::Create(L"Probe"), nullptr);
}

// The culture name and the texts expected for ml_Title and ml_Label.
struct CultureCase {
    const char* culture;
    const char* title;
    const char* label;
};

class CmlCultures : public ::testing::TestWithParam<CultureCase> {};

TEST_P(CmlCultures, MarkupTextsComeFromTheCulturesDictionary) {
    const CultureCase& c = GetParam();
    cml_test::SkinFolder program;
    // The dictionary sits under the program root at lang/<culture>/common.xaml, while the
    // documents go in the Skin/ subfolder.
    const std::string lang = std::string("lang/") + c.culture + "/common.xaml";
    program.Write(lang, std::string("<ResourceDictionary><sys:String x:Key=\"ml_Title\">") +
                            c.title + "</sys:String><sys:String x:Key=\"ml_Label\">" + c.label +
                            "</sys:String></ResourceDictionary>");
    program.Write("Skin/DesignDictResource.cml", kDictionary);
    program.Write("Skin/Doc.cml",
                  "<Window Title=\"ml_Title\"><TextBlock Name=\"L\" Text=\"ml_Label\"/>"
                  "<TextBlock Name=\"M\" Text=\"ml_NotThere\"/></Window>");
    CLanguageDictionary dictionary(program.Path());
    ASSERT_TRUE(dictionary.LoadCulture(platform::FromUtf8(c.culture)));
    CCmlDictionaryLanguage language(dictionary);
    // Path() ends with '/', so the skin root becomes ".../Skin/".
    CCmlController controller(program.Path() + L"Skin/", &language, nullptr);
    cml_test::Window window;
    ASSERT_TRUE(controller.LoadWindow(controller.DocumentPath(L"Doc"), &window.Dialog(), nullptr));

    const auto& children = window.Dialog().Children();
    // The Window's Title is not a child, so only the two TextBlocks are counted.
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(platform::ToUtf8(static_cast<CxSkinStatic2*>(children[0])->Text()), c.label);
    // A key without text shows the key, and says so once.
    EXPECT_EQ(static_cast<CxSkinStatic2*>(children[1])->Text(), L"ml_NotThere");
    // ml_Title and ml_Label resolve, so the only finding is the missing key.
    ASSERT_EQ(controller.Diagnostics().Findings().size(), 1u);
    EXPECT_EQ(controller.Diagnostics().Findings()[0].value, L"ml_NotThere");
}

INSTANTIATE_TEST_SUITE_P(Cultures, CmlCultures,
                         ::testing::Values(CultureCase{"en-US", "Karaoke", "Song"},
                                           CultureCase{"zh-CN", "卡拉OK", "歌曲"},
                                           CultureCase{"zh-TW", "卡拉OK", "歌曲清單"}),
                         [](const auto& info) {
                             std::string name = info.param.culture;
                             // Parameter names may hold only letters, digits and underscores, so
                             // the hyphen is removed: "zh-CN" becomes "zhCN". Only the first
                             // hyphen goes, and each culture here has exactly one.
                             name.erase(name.find('-'), 1);
                             return name;
                         });

TEST(CmlLoading, ControlIdentifiersWrapAfter60001) {
    // The counter is process-wide, so the test sets it instead of depending on how many controls
    // earlier builds made.
    CCmlController::SetControlIdCounter(59999);
    EXPECT_EQ(CCmlController::NextControlId(), 60000);
    EXPECT_EQ(CCmlController::NextControlId(), 60001);
    // After 60001 the sequence restarts at 30001, not 30000.
    EXPECT_EQ(CCmlController::NextControlId(), 30001);
    EXPECT_EQ(CCmlController::NextControlId(), 30002);
}

}  // namespace

namespace {

// Documents that would exhaust the stack or the memory stop at their bounds
// and say so; a page that embeds itself stops at the embedding depth.
TEST(CmlLoading, NestingElementsAndEmbeddingAreBounded) {
    cml_test::SkinFolder skin;
    skin.Write("DesignDictResource.cml", kDictionary);
    // 200 levels of nesting. The test expects the chain to stop at kMaxDepth - 1 below the window,
    // counting the Window element as one level.
    std::string deep = "<Window>";
    for (int i = 0; i < 200; ++i) {
        deep += "<Button>";
    }
    for (int i = 0; i < 200; ++i) {
        deep += "</Button>";
    }
    skin.Write("Deep.cml", deep + "</Window>");
    std::string wide = "<Window>";
    // 5000 siblings. The Window element counts as one of the kMaxElements, leaving kMaxElements -
    // 1 children.
    for (int i = 0; i < 5000; ++i) {
        wide += "<Shape/>";
    }
    skin.Write("Wide.cml", wide + "</Window>");

    // An empty names list creates a handler for every name.
    cml_test::RecordingHandlers handlers;
    CCmlController controller(skin.Path(), nullptr, &handlers);
    {
        cml_test::Window window;
        ASSERT_TRUE(
            controller.LoadWindow(controller.DocumentPath(L"Deep"), &window.Dialog(), nullptr));
        const CLayerWnd* e = &window.Dialog();
        int depth = 0;
        // Follows only first children down to a leaf, counting levels.
        while (!e->Children().empty()) {
            e = e->Children()[0];
            ++depth;
        }
        EXPECT_EQ(depth, CCmlParser::kMaxDepth - 1);
    }
    {
        cml_test::Window window;
        ASSERT_TRUE(
            controller.LoadWindow(controller.DocumentPath(L"Wide"), &window.Dialog(), nullptr));
        EXPECT_EQ(window.Dialog().Children().size(), CCmlParser::kMaxElements - 1);
    }
    // The controller keeps findings across both builds, so one Limit each makes 2.
    int limits = 0;
    for (const auto& f : controller.Diagnostics().Findings()) {
        limits += f.kind == CCmlDiagnostics::Kind::Limit ? 1 : 0;
    }
    EXPECT_EQ(limits, 2);
}

}  // namespace

namespace {

class StubHandlers : public ICmlHandlerFactory {
  public:
    CCmlController* controller = nullptr;
    std::unique_ptr<IEventListener> CreateHandler(const std::wstring& name) override {
        return std::make_unique<CStubHandler>(name, *controller);
    }
};

TEST(CmlLoading, APageThatEmbedsItselfStopsAtTheEmbeddingDepth) {
    cml_test::SkinFolder skin;
    skin.Write("DesignDictResource.cml", kDictionary);
    skin.Write("Main.cml", "<Window Name=\"Main\"><Embed Name=\"Self\" Width=\"9\"/></Window>");
    // Self embeds Self again, so only the build-depth bound ends the recursion.
    skin.Write("Self.cml", "<Shape Name=\"S\"><Embed Name=\"Self\" Width=\"9\"/></Shape>");
    StubHandlers handlers;
    CCmlController controller(skin.Path(), nullptr, &handlers);
    handlers.controller = &controller;
    cml_test::Window window;
    ASSERT_TRUE(controller.LoadWindow(controller.DocumentPath(L"Main"), &window.Dialog(), nullptr));
    // The window's build is the first level; each placed page one more.
    int shapes = 0;
    // Counts the controls directly under the dialog. With the window's build as the first level,
    // kMaxBuildDepth - 1 Self shapes get built.
    for (const CLayerWnd* child : window.Dialog().Children()) {
        shapes += dynamic_cast<const CxSkinCtrl*>(child) ? 1 : 0;
    }
    EXPECT_EQ(shapes, CCmlController::kMaxBuildDepth - 1);
    ASSERT_FALSE(controller.Diagnostics().Findings().empty());
    // The limit is reported as the last finding.
    EXPECT_EQ(controller.Diagnostics().Findings().back().kind, CCmlDiagnostics::Kind::Limit);
}

}  // namespace
