#pragma once
// What a network thread's log file gained since this object was made: the files outlive the run,
// so a test looks only at its own part.
#include "parlo/TTaskLog.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

class TaskLogTail
{
public:
    explicit TaskLogTail(const std::string &name) : m_path(parlo::TTaskLog::pathFor(name)), m_start(whole().size()) {}

    std::string text() const
    {
        const std::string all = whole();
        return all.substr(std::min(m_start, all.size()));
    }

private:
    std::string whole() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string m_path;
    std::size_t m_start;
};
