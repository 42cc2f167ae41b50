#pragma once
// The pull lines of a large class ("new_pull_list" of the class configuration), most preferred
// (highest weight) first.
#include <QList>
#include <QString>
#include <QStringList>

struct BLine
{
    int supplier = 0;
    int lineid = 0;
    int weight = 0;
    QString type;
    QString name;
    QString url; // URL template; "{sid}" stands for the stream name
};

class BackupLines
{
public:
    virtual ~BackupLines() = default;

    void clear() { m_lines.clear(); }
    // Inserts before the first line of lower weight; equal weights keep their arrival order.
    void addLine(const BLine &line);
    int count() const { return m_lines.size(); }
    QStringList lineUrls() const;
    QStringList lineNames() const;

private:
    QList<BLine> m_lines;
};
