# A whole class takes a few minutes, and each script runs two clients with their servers and
# displays: ctest counts two processors for it, so that a loaded run starts fewer of them at once
# rather than let their waits run out.
set(QOR_TEST_PROPERTIES TIMEOUT 420 PROCESSORS 2)
