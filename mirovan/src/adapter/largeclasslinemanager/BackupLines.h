#pragma once
// The pull lines of a large class ("new_pull_list" of the class configuration), most preferred
// (highest weight) first, the line in use and the thresholds of the line watchdogs.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct BLine
{
    int supplier = 0; // 1 and 2 are resolved through their HTTP-DNS service
    int lineid = 0;
    int weight = 0;
    QString type;
    QString name;
    QString url;         // URL template; "{sid}" stands for the stream name
    QString currentline; // the address actually played
};

class BackupLines
{
public:
    BackupLines() = default;
    virtual ~BackupLines();
    BackupLines(const BackupLines &) = delete;
    BackupLines &operator=(const BackupLines &) = delete;

    // Deletes every line, then rewinds.
    void clear();
    void rewind();
    // Inserts before the first line of lower weight; equal weights keep their arrival order.
    void addLine(std::unique_ptr<BLine> line);
    // The line after the current one, wrapping to the first; null before a rewind or without lines.
    BLine *getNextLine();
    // The default line while the list is not in use, else the current line (the first when none).
    BLine *currentLine() const;
    BLine *findLine(const QString &url) const;
    int indexOf(const BLine *line) const;
    // The default line plays the given address; its template is the address up to its last "/".
    void setOriginalUrl(const QString &url);
    QStringList lineUrls() const;
    QStringList lineNames() const;

    int count() const { return int(m_lines.size()); }
    BLine *lineAt(int index) const;
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index) { m_currentIndex = index; }
    // Changes whenever the lines are deleted, so a walk can tell that its lines are gone.
    int generation() const { return m_generation; }

    bool useLines = false;
    bool autoChange = false;
    int liveConnectTimeout = 5000;        // ms
    int liveFirstVideoTimeout = 2000;     // ms
    int liveDataUpdateTimeout = 5000;     // ms: the data check interval and the longest run without data
    int liveSeriousBufferPeriod = 30000;  // ms: buffering records older than this are dropped
    int liveSeriousBufferTimeout = 5000;  // ms of buffering within the period that count as serious
    int liveSeriousBufferMinBuffer = 500; // ms: shorter buffering is not counted
    int liveChangeLineNumberLimit = 3;    // automatic changes before the status "limit reached"

private:
    std::vector<std::unique_ptr<BLine>> m_lines;
    std::unique_ptr<BLine> m_defaultLine;
    bool m_ready = false;
    int m_currentIndex = -1;
    int m_generation = 0;
};
