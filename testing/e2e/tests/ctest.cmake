# A whole class takes a few minutes.
set(QOR_TEST_PROPERTIES TIMEOUT 420)
