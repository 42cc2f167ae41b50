# A whole class takes a few minutes, and each script runs two clients with their servers and
# displays: ctest counts four processors for it, so that a run starts only a few of them at once
# (three at -j15) rather than let their waits run out on a loaded machine.
set(QOR_TEST_PROPERTIES TIMEOUT 420 PROCESSORS 4)
