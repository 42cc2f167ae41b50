# Two clients, each starting its own display, join one class.
set(QOR_TEST_PROPERTIES TIMEOUT 300)
