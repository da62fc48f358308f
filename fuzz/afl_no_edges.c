/* The edge hook of the programs an instrumented tree builds besides its
 * harnesses (the sample data builder the in-game chain harness runs, its
 * generators): they run outside the fuzzer, or as a harness's child with the
 * fuzzer's map named in their environment, and must count nothing into it. */
void __sanitizer_cov_trace_pc(void) {}
