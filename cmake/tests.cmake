include(GoogleTest)

# One test binary per module: wrestle_test(<name> SOURCES ... LIBS ...)
function(wrestle_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  # The test files share most of their headers (GoogleTest, the engine, the fixtures): built a few
  # to a unit, each header is parsed once a batch instead of once a file.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${WRESTLE_UNITY} UNITY_BUILD_BATCH_SIZE ${WRESTLE_UNITY_BATCH})
  # In a unit the later files read as headers to GCC, which then warns about every test fixture in
  # an anonymous namespace.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  target_link_libraries(${name} PRIVATE ${T_LIBS} wrestle_testing GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
