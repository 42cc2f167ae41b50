# The page carrier's login wait runs its full 75 s in one test: more time than the default, and
# started early so that it does not come last in a parallel run.
set(QOR_TEST_PROPERTIES TIMEOUT 240 COST 30)
