/*
 * Takes the shared logger from before its start to after its stop and reads the file back: records
 * outside that span are absent, and a long one is cut.
 */
#include "kits/log4z/Log4z.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string readAll(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(Log4z, WritesLinesIntoOneFileInTheFolderAndCutsLongRecords)
{
    QTemporaryDir dir;
    auto *log = log4z::Log4zManager::instance();
    const std::string folder = dir.path().toStdString() + "/sdklog/";
    log->info("dropped before start");
    log->setLoggerPath(folder);
    ASSERT_TRUE(log->start());
    EXPECT_TRUE(log->isInfoEnabled());
    EXPECT_EQ(log->currentFile().rfind(folder, 0), 0u);
    log->info("main version=2.3.0");
    log->info(std::string(20000, 'x'));
    const std::string file = log->currentFile();
    // Stopping joins the writer and closes the file, so the read below sees every queued record.
    log->stop();
    EXPECT_FALSE(log->isInfoEnabled());

    const std::string text = readAll(file);
    EXPECT_EQ(text.find("dropped before start"), std::string::npos);
    EXPECT_NE(text.find(" INFO main version=2.3.0\n"), std::string::npos);
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    // The second line is the 20000-character record, cut to 8191 characters with its timestamp and
    // level counted in.
    EXPECT_EQ(line.size(), log4z::Log4zManager::kRecordBufferSize - 1);
    log->info("after stop");
    EXPECT_EQ(readAll(file).find("after stop"), std::string::npos);
}
