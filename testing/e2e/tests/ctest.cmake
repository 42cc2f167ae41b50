# The clients end every process of this user named like a companion program; the whole class
# takes a few minutes.
set(QOR_TEST_PROPERTIES RESOURCE_LOCK companion-program-names TIMEOUT 420)
