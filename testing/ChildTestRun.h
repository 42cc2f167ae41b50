#pragma once
// Runs the current test again in a child process of its test program, for what stays for the rest
// of a process once done (an installed hook): neither the other tests nor a run of the whole
// program in one process then see it.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace qortest {

enum class ChildNetwork {
    Shared, // the machine's
    // The child's own: a loopback interface alone, and a system resolver that answers from the
    // hosts file alone ("hosts: files"), so that a name it does not know is "no such name" at once
    // and no lookup leaves the machine. Made with user, mount and network namespaces (unshare),
    // which need no privileges.
    Private,
};

// True in the child.
bool runningAsTestChild();

// True in a network of ChildNetwork::Private's kind, which a child asserts before it resolves
// anything (the child's variable may have been set by hand).
bool hasPrivateNetwork();

// True when the child ran the test and it passed; otherwise a test failure with its output.
bool runCurrentTestInChild(ChildNetwork network = ChildNetwork::Shared);

// The argument that has a test program run the current test alone.
QString currentTestFilter();

// Runs a test program that is to run one test (currentTestFilter() among its arguments): true when
// it ended within a minute and that test passed; otherwise a test failure with its output.
bool runOneTestProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment);

} // namespace qortest
