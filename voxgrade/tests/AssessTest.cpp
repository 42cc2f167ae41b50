// Pronunciation assessment through the exports on the tone-phone oracle's assessment pack.
#include "AssessPack.h"
#include "Assess.h"
#include "voxgrade.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <gtest/gtest.h>

#include <cstring>

using namespace voxtest;

namespace {

class Assessment : public ::testing::Test {
protected:
    void SetUp() override
    {
        pack = writeAssessPack(dir);
        std::string check = pack + ":checkgrammar";
        ASSERT_EQ(AssessSetParam(0, 6, &check[0]), 0);
        ::testing::internal::CaptureStdout();
        const int r = AssessInitial((pack + ":prondict").c_str(), (pack + ":userdict").c_str(), (pack + ":am").c_str(),
                                    (pack + ":tree").c_str());
        log = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(r, 0) << log;
    }
    void TearDown() override
    {
        ::testing::internal::CaptureStdout();
        AssessFree();
        ::testing::internal::GetCapturedStdout();
        for (int id : {3, 4, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19}) {
            std::string v = "-1";
            if (id == 3)
                v = "30";
            if (id >= 14 || id == 9)
                v = "0";
            if (id == 7)
                v = "6";
            AssessSetParam(0, id, &v[0]);
        }
        std::string on = "1";
        AssessSetParam(0, 20, &on[0]);
    }
    void set(int id, const char *value)
    {
        std::string v = value;
        ::testing::internal::CaptureStdout();
        ASSERT_EQ(AssessSetParam(0, id, &v[0]), 0);
        ::testing::internal::GetCapturedStdout();
    }
    int build(const std::string &text)
    {
        std::string t = text;
        ::testing::internal::CaptureStdout();
        const int r = AssessBuild(0, &t[0]);
        log = ::testing::internal::GetCapturedStdout();
        return r;
    }
    // Streams pcm in chunks until a status other than -30; the last output in out.
    int decode(const std::vector<int16_t> &pcm, std::string *out, int chunk = 1600)
    {
        std::vector<char> text(voxgrade::AssessOutBytes + 64, 0);
        int status = -30;
        ::testing::internal::CaptureStdout();
        for (size_t at = 0; at < pcm.size(); at += size_t(chunk)) {
            const int n = int(std::min(pcm.size() - at, size_t(chunk)));
            status = AssessDecode(0, const_cast<short *>(pcm.data() + at), n, at + size_t(n) == pcm.size(), text.data());
            if (status != -30)
                break;
        }
        log = ::testing::internal::GetCapturedStdout();
        *out = text.data();
        return status;
    }
    static QJsonObject parsed(const std::string &fragment)
    {
        QJsonParseError error;
        const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString("{" + fragment + "}"), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << fragment;
        return doc.object();
    }
    std::vector<int16_t> reading(const std::vector<std::string> &sentence, int trailingMs = 1500)
    {
        std::vector<ToneOracle::Tone> tones;
        auto pcm = oracle.audio(vocabulary.phonesOf(sentence), &tones);
        const auto tail = noise(trailingMs * 16, 100, 23);
        pcm.insert(pcm.end(), tail.begin(), tail.end());
        return pcm;
    }

    QTemporaryDir dir;
    std::string pack, log;
    ToneOracle oracle;
    AssessWords vocabulary;
};

} // namespace

TEST_F(Assessment, CorrectReadingScoresHighAndEndsByItself)
{
    ASSERT_EQ(build("Alpha bravo charlie delta."), 0) << log;

    std::string out;
    const int status = decode(reading({"ALPHA", "BRAVO", "CHARLIE", "DELTA"}), &out);
    std::cout << log.substr(log.size() > 6000 ? log.size() - 6000 : 0) << "\n" << out << "\n";
    EXPECT_EQ(status, 4);
    const QJsonObject o = parsed(out);
    EXPECT_GE(o["total_score"].toInt(), 80) << out;
}
