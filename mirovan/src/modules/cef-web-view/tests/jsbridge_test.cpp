// The client's half of the JS bridge and the native API adapter, without a page: messages in,
// answers out through a frame that records what it was sent.
#include "TestAdapter.h"
#include "modules/cef-web-view/BrowserHandler.h"
#include "modules/cef-web-view/JsBridge.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Keeps the messages sent through it in order, so a test can look at them once the bridge call has
// returned. The stored CefRefPtr keeps each message alive, and the remaining overrides return
// fixed values or do nothing.
class RecordingFrame : public CefFrame
{
public:
    bool IsMain() override { return true; }
    CefString GetURL() override { return "http://127.0.0.1/"; }
    void LoadURL(const CefString &) override {}
    void ExecuteJavaScript(const CefString &, const CefString &, int) override {}
    void SendProcessMessage(cef_process_id_t, CefRefPtr<CefProcessMessage> message) override { sent.push_back(message); }
    CefRefPtr<CefBrowser> GetBrowser() override { return nullptr; }
    std::vector<CefRefPtr<CefProcessMessage>> sent;
    IMPLEMENT_REFCOUNTING(RecordingFrame);
};

// Lays out a page request as the bridge expects it: the key in slot 0, the argument list in slot 1
// and the request id in slot 2. A null args becomes an empty list, so slot 1 is filled either way.
CefRefPtr<CefProcessMessage> cppRequest(const std::string &key, CefRefPtr<CefListValue> args, int requestId)
{
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("CallCppRequest");
    message->GetArgumentList()->SetString(0, key);
    message->GetArgumentList()->SetList(1, args ? args : CefListValue::Create());
    message->GetArgumentList()->SetInt(2, requestId);
    return message;
}

class JsBridgeTest : public ::testing::Test
{
protected:
    TestAdapter adapter;
    // Declared after the adapter because members are built in declaration order: adapter.methods()
    // needs a finished adapter. Destruction runs in reverse, so the bridge goes first.
    JsBridgeBrowserSide bridge {adapter.methods()};
    CefRefPtr<RecordingFrame> frame = new RecordingFrame();

    std::string answerTo(CefRefPtr<CefProcessMessage> message)
    {
        // Without this, a request that gets no answer would return the answer to the previous one.
        frame->sent.clear();
        EXPECT_TRUE(bridge.OnProcessMessageReceived(nullptr, frame.get(), PID_RENDERER, message));
        if (frame->sent.empty())
            return "<none>";
        EXPECT_EQ(frame->sent.back()->GetName(), "CallCppResponse");
        return frame->sent.back()->GetArgumentList()->GetString(1);
    }
};

TEST_F(JsBridgeTest, PageCallsAnswerWithTheMethodsJsonOrTheMissingKey)
{
    CefRefPtr<CefListValue> args = CefListValue::Create();
    args->SetString(0, "a\"b");
    // The argument a"b comes back with its quote escaped, so the answer stays valid JSON.
    EXPECT_EQ(answerTo(cppRequest("testAdapter.echo", args, 5)), "{\"echo\":\"a\\\"b\"}");
    EXPECT_EQ(answerTo(cppRequest("testAdapter.nothing", nullptr, 6)), "{}");
    // A key the page made up cannot break the answer's JSON.
    EXPECT_EQ(answerTo(cppRequest("x\".y", nullptr, 7)), "{\"message\":\"x\\\".y does not exist.\"}");
    // Request id 0: no answer wanted.
    EXPECT_EQ(answerTo(cppRequest("testAdapter.nothing", nullptr, 0)), "<none>");
    // This message has a key but neither an argument list nor a request id. The bridge still takes
    // it, as answerTo checks, but sends nothing back.
    CefRefPtr<CefProcessMessage> broken = CefProcessMessage::Create("CallCppRequest");
    broken->GetArgumentList()->SetString(0, "testAdapter.nothing");
    EXPECT_EQ(answerTo(broken), "<none>");
    // A message with another name is reported as not handled, and that is what the false return
    // says.
    EXPECT_FALSE(bridge.OnProcessMessageReceived(nullptr, frame.get(), PID_RENDERER,
                                                 CefProcessMessage::Create("SomethingElse")));
}

TEST_F(JsBridgeTest, ArgumentsConvertToTheSlotsParameterTypes)
{
    CefRefPtr<CefListValue> args = CefListValue::Create();
    args->SetBool(0, true);
    args->SetInt(1, 7);
    args->SetString(2, "seven");
    args->SetDouble(3, 2.1);
    // The answer is ignored here; what counts is the argument list that the slot recorded in
    // adapter.calls.
    answerTo(cppRequest("testAdapter.values", args, 1));
    ASSERT_EQ(adapter.calls.size(), 1);
    // The page's double 2.1 reaches the slot as a float, so the expected value is 2.1f.
    EXPECT_EQ(adapter.calls[0], (QVariantList {true, 7, QStringLiteral("seven"), 2.1f}));
    // Too few arguments arrive as the defaults; a double parameter never runs.
    answerTo(cppRequest("testAdapter.values", nullptr, 1));
    // value(1) gives an empty list if the second call was never recorded, so a failure shows up as
    // a mismatch and not as an access out of range.
    EXPECT_EQ(adapter.calls.value(1), (QVariantList {false, 0, QString(), 0.0f}));
    answerTo(cppRequest("testAdapter.takesDouble", args, 1));
    // The count is still 2, from the two calls of values: takesDouble was requested but added no
    // entry.
    EXPECT_EQ(adapter.calls.size(), 2);
}

TEST_F(JsBridgeTest, SyncCallsGiveTheRawTextAndEmptyForUnknownKeys)
{
    struct Case { const char *key; const char *text; bool known; };
    // syncVoid and the unknown keys both leave the text empty, so the return value is the sole way
    // to tell a method without a result from a missing one.
    const Case cases[] = {{"testAdapter.syncText", "plain \"text\"", true}, {"testAdapter.syncBool", "true", true},
                          {"testAdapter.syncVoid", "", true}, {"testAdapter.", "", false},
                          {"testAdapter.untagged", "", false}};
    for (const Case &c : cases) {
        // Starting from "stale" proves that the bridge overwrites the text even when the key is
        // unknown. An initially empty string would hide a missing reset.
        std::string text = "stale";
        EXPECT_EQ(bridge.CallCppRequestSync(c.key, text), c.known) << c.key;
        EXPECT_EQ(text, c.text) << c.key;
    }
}

TEST(JsBridge, AMethodRegisteredWithoutAFunctionAnswersAsUnknown)
{
    TestAdapter adapter;
    adapter.Register("testAdapter", "empty", JsBridge::MethodFunc(), true);
    // Built after Register, so the method table handed over already holds the entry without a
    // function. The page's request then gets the same answer as a missing key, and the synchronous
    // call returns false with the text cleared.
    JsBridgeBrowserSide bridge(adapter.methods());
    CefRefPtr<RecordingFrame> frame = new RecordingFrame();
    EXPECT_TRUE(bridge.OnProcessMessageReceived(nullptr, frame.get(), PID_RENDERER,
                                                cppRequest("testAdapter.empty", nullptr, 3)));
    ASSERT_EQ(frame->sent.size(), 1u);
    EXPECT_EQ(frame->sent[0]->GetArgumentList()->GetString(1),
              "{\"message\":\"testAdapter.empty does not exist.\"}");
    std::string text = "stale";
    EXPECT_FALSE(bridge.CallCppRequestSync("testAdapter.empty", text));
    EXPECT_EQ(text, "");
}

TEST_F(JsBridgeTest, RequestIdsSkipZeroAndTheLastValue)
{
    // Implements the message handler so that JsBridge can be instantiated, and sets the id counter
    // directly, as counting up to the wrap would take billions of calls.
    struct Probe : JsBridge
    {
        bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, cef_process_id_t,
                                      CefRefPtr<CefProcessMessage>) override { return false; }
        void setLast(unsigned value) { nextRequestId_ = value; }
    } probe;
    EXPECT_EQ(probe.NextRequestId(), 1u);
    // From 0xFFFFFFFD the next id is 0xFFFFFFFE. The following step would give 0xFFFFFFFF and then
    // 0, and both are passed over, so the sequence goes on at 1. Zero has to stay unused because
    // it marks a request that wants no answer.
    probe.setLast(0xFFFFFFFDu);
    EXPECT_EQ(probe.NextRequestId(), 0xFFFFFFFEu);
    EXPECT_EQ(probe.NextRequestId(), 1u);
}

TEST_F(JsBridgeTest, ScriptResultsKeepTheirKindAndReachTheCallback)
{
    // Held in a shared_ptr of its own, apart from the fixture's adapter, so that the test can
    // destroy it while a request is still pending.
    auto callback = std::make_shared<TestAdapter>();
    bridge.SetCallback(callback);
    struct Case { std::function<void(CefRefPtr<CefValue>)> set; QVariant expected; };
    const std::vector<Case> cases = {
        {[](CefRefPtr<CefValue> v) { v->SetInt(3); }, QVariant(3)},
        {[](CefRefPtr<CefValue> v) { v->SetDouble(3.5); }, QVariant(3.5)},
        {[](CefRefPtr<CefValue> v) { v->SetString("x"); }, QVariant(QStringLiteral("x"))},
        {[](CefRefPtr<CefValue> v) { v->SetBool(true); }, QVariant(true)},
        {[](CefRefPtr<CefValue> v) { v->SetNull(); }, QVariant()},
    };
    for (const Case &c : cases) {
        // A response is matched to its request by id, so every round opens a new request before it
        // answers.
        const unsigned id = bridge.CallJsRequest(frame.get(), "1");
        CefRefPtr<CefValue> value = CefValue::Create();
        c.set(value);
        bridge.CallJsResponse(id, value);
        // Stops the test here if nothing arrived, because last() must not be called on an empty
        // list.
        ASSERT_FALSE(callback->responses.isEmpty());
        EXPECT_EQ(callback->responses.last().first, id);
        EXPECT_EQ(callback->responses.last().second, c.expected);
        // The type is compared as well because QVariant equality converts between number types:
        // QVariant(3) equals QVariant(3.0), so an int that turned into a double would pass the
        // check above.
        EXPECT_EQ(callback->responses.last().second.type(), c.expected.type());
    }
    // An answer to nothing pending, and one after the adapter went, call nothing.
    const int before = callback->responses.size();
    bridge.CallJsResponse(9999, CefValue::Create());
    EXPECT_EQ(callback->responses.size(), before);
    const unsigned id = bridge.CallJsRequest(frame.get(), "1");
    // The order matters: the request is made while the callback lives, the last outside reference
    // is dropped, and then the answer arrives. That gone has expired shows that the bridge does
    // not keep the callback alive, so its owner decides when it dies.
    std::weak_ptr<TestAdapter> gone = callback;
    callback.reset();
    bridge.CallJsResponse(id, CefValue::Create());
    EXPECT_TRUE(gone.expired());
}

TEST_F(JsBridgeTest, InjectInfoListsTheMethodsInKeyOrderAndASecondBridgeGetsNone)
{
    CefRefPtr<CefDictionaryValue> extra = CefDictionaryValue::Create();
    bridge.GetInjectInfo(extra);
    CefRefPtr<CefListValue> list = extra->GetList("InjectInfo");
    ASSERT_TRUE(list);
    std::vector<std::string> keys;
    // Folds each entry into one string for comparison: object name, dot, method name, and a "!"
    // when the flag in slot 2 is false. The entry ("testAdapter", "syncBool", false) becomes
    // "testAdapter.syncBool!".
    for (size_t i = 0; i < list->GetSize(); ++i) {
        CefRefPtr<CefListValue> item = list->GetList(i);
        keys.push_back(item->GetString(0) + "." + item->GetString(1) + (item->GetBool(2) ? "" : "!"));
    }
    // The order is that of the joined keys. globalFunction has an empty object name, so its key
    // starts with the dot, which sorts before the letter t.
    const std::vector<std::string> expected = {".globalFunction", "testAdapter.bigSync!", "testAdapter.echo", "testAdapter.notJson",
                                               "testAdapter.nothing", "testAdapter.slowSync!",
                                               "testAdapter.syncBool!", "testAdapter.syncText!",
                                               "testAdapter.syncVoid!", "testAdapter.takesDouble",
                                               "testAdapter.values"};
    EXPECT_EQ(keys, expected);
    // Built from the same adapter as the fixture's bridge, yet it does not know syncText, a key
    // the first bridge answers. The methods belong to the first bridge built from the adapter.
    JsBridgeBrowserSide second(adapter.methods());
    std::string text;
    EXPECT_FALSE(second.CallCppRequestSync("testAdapter.syncText", text));
}

// Lower level of a two-level adapter. Its slots append a marker to ran, so the test can tell which
// body was executed and in what order.
class BaseLevel : public CefApiAdapter
{
    Q_OBJECT
public:
    // While this constructor runs, the virtual metaObject() still resolves to BaseLevel, so the
    // slots of a derived class cannot be seen from here. A derived class therefore registers again
    // in its own constructor.
    BaseLevel() { RegisterMethod(QStringLiteral("webAdapter")); }
    QStringList ran;
public slots:
    JS_API void shared() { ran << QStringLiteral("base"); }
    // Both overloads lead to the same key, webAdapter.overloaded. Their order of declaration
    // decides which one is kept, so swapping these two lines changes the test's result.
    JS_API void overloaded(int) { ran << QStringLiteral("int"); }
    JS_API void overloaded(QString) { ran << QStringLiteral("text"); }
};

// Registers a second time under the same object name, after BaseLevel's constructor has finished.
// The inherited slots must stay reachable next to the ones added here.
class DerivedLevel : public BaseLevel
{
    Q_OBJECT
public:
    DerivedLevel() { RegisterMethod(QStringLiteral("webAdapter")); }
public slots:
    JS_API void shared2() { ran << QStringLiteral("derived"); }
    JS_API void sharedName() { ran << QStringLiteral("derivedOnly"); }
};

TEST(CefApiAdapter, EachLevelRegistersItsOwnSlotsOnceAndTheFirstOverloadWins)
{
    DerivedLevel adapter;
    JsBridgeBrowserSide bridge(adapter.methods());
    std::string text;
    for (const char *key : {"webAdapter.shared", "webAdapter.shared2", "webAdapter.overloaded"})
        EXPECT_TRUE(bridge.CallCppRequestSync(key, text)) << key;
    // Three calls leave exactly three markers, so no slot ran twice. "int" shows that the second
    // overload did not replace the first, and that the slot runs although the call brings no
    // argument.
    EXPECT_EQ(adapter.ran, (QStringList {QStringLiteral("base"), QStringLiteral("derived"), QStringLiteral("int")}));
}

// Slots of each return kind, and ones the page cannot reach with its arguments.
class ReturnKinds : public CefApiAdapter
{
    Q_OBJECT
public:
    ReturnKinds() { RegisterMethod(QStringLiteral("kinds")); }
    // Tells whether a slot's body was reached: it must stay 0 when an argument cannot be
    // converted.
    int runs = 0;
public slots:
    JS_API_SYNC int twice(int value) { ++runs; return value * 2; }
    JS_API_SYNC bool negate(bool value) { ++runs; return !value; }
    JS_API_SYNC float same(float value) { ++runs; return value; }
    JS_API_SYNC QVariantMap map() { ++runs; return {{QStringLiteral("a"), 1}}; }
    JS_API_SYNC bool byDouble(double) { ++runs; return true; }
    JS_API_SYNC QString byLong(qint64) { ++runs; return QStringLiteral("ran"); }
};

TEST(CefApiAdapter, AResultIsTheReturnValueAsTextAndAnUnpassableParameterLeavesItAsItWas)
{
    // One direct call: fill prepares the arguments, ok is the expected return value, text the
    // expected output and runs the number of slot executions. A null logged skips the log check.
    struct Case
    {
        const char *key;
        std::function<void(CefRefPtr<CefListValue>)> fill;
        bool ok;
        const char *text;
        int runs;
        const char *logged;
    };
    const Case cases[] = {
        {"kinds.twice", [](CefRefPtr<CefListValue> a) { a->SetInt(0, 21); }, true, "42", 1, nullptr},
        {"kinds.negate", [](CefRefPtr<CefListValue> a) { a->SetBool(0, false); }, true, "true", 1, nullptr},
        {"kinds.same", [](CefRefPtr<CefListValue> a) { a->SetDouble(0, 0.5); }, true, "0.5", 1, nullptr},
        {"kinds.map", [](CefRefPtr<CefListValue>) {}, true, "", 1, nullptr},
        {"kinds.byDouble", [](CefRefPtr<CefListValue> a) { a->SetDouble(0, 0.5); }, false, "kept", 0,
         "ConvertArg error type: 6"},
        {"kinds.byLong", [](CefRefPtr<CefListValue> a) { a->SetInt(0, 1); }, false, "kept", 0,
         "ConvertArg error type: 4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // A new adapter for every case, so runs starts at 0 and the cases do not depend on their
        // order.
        ReturnKinds adapter;
        // Checked first because at() below throws when the key is missing.
        ASSERT_EQ(adapter.methods().count(c.key), 1u);
        CefRefPtr<CefListValue> args = CefListValue::Create();
        c.fill(args);
        // Tells the two kinds of empty-handed call apart: the map slot runs and its result
        // overwrites this with "", while a failed conversion returns false and leaves "kept" in
        // place.
        std::string text = "kept";
        qortest::LogCapture log;
        // Calls the registered function itself, since CallCppRequestSync takes no arguments. For
        // twice, 21 goes in as an int and the doubled value comes out as the text "42".
        EXPECT_EQ(adapter.methods().at(c.key)->function(args, text), c.ok);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(adapter.runs, c.runs);
        if (c.logged)
            EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged))) << log.text().toStdString();
    }
}

} // namespace

#include "jsbridge_test.moc"

namespace {

TEST(BrowserHandler, PageAndFrameMenusAreEmptiedAndDropsRefused)
{
    CefRefPtr<BrowserHandler> handler = new BrowserHandler(nullptr);
    struct Case { int flags; size_t entries; size_t left; };
    // The type flags are tested as bits: FRAME combined with LINK still empties the menu, while
    // EDITABLE keeps its 5 entries. The last case clears a menu that is already empty.
    const Case cases[] = {{CM_TYPEFLAG_PAGE, 4, 0}, {CM_TYPEFLAG_FRAME | CM_TYPEFLAG_LINK, 3, 0},
                          {CM_TYPEFLAG_EDITABLE, 5, 5}, {CM_TYPEFLAG_NONE, 2, 2}, {CM_TYPEFLAG_PAGE, 0, 0}};
    for (const Case &c : cases) {
        CefRefPtr<CefMenuModel> model = new CefMenuModel(c.entries);
        handler->OnBeforeContextMenu(nullptr, nullptr, new CefContextMenuParams(c.flags), model);
        EXPECT_EQ(model->GetCount(), c.left) << c.flags;
    }
    // In CEF, returning true from OnDragEnter cancels the drag.
    EXPECT_TRUE(handler->OnDragEnter(nullptr, new CefDragData(), 1));
    // Without a bridge no page message is taken.
    EXPECT_FALSE(handler->OnProcessMessageReceived(nullptr, nullptr, PID_RENDERER,
                                                   CefProcessMessage::Create("CallCppRequest")));
}

} // namespace
