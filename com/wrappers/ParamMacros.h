#pragma once
// Expansions of a member row's parameter list, written (Type, name, Direction, ...) with its count:
// the declaration list, the argument list (with a leading comma) and the parameter rows.

#define DORVEX_PARAM_DECLS_0()
#define DORVEX_PARAM_DECLS_1(T1, n1, d1) T1 n1
#define DORVEX_PARAM_DECLS_2(T1, n1, d1, T2, n2, d2) T1 n1, T2 n2
#define DORVEX_PARAM_DECLS_3(T1, n1, d1, T2, n2, d2, T3, n3, d3) T1 n1, T2 n2, T3 n3
#define DORVEX_PARAM_DECLS_4(T1, n1, d1, T2, n2, d2, T3, n3, d3, T4, n4, d4) T1 n1, T2 n2, T3 n3, T4 n4

#define DORVEX_PARAM_ARGS_0()
#define DORVEX_PARAM_ARGS_1(T1, n1, d1) , n1
#define DORVEX_PARAM_ARGS_2(T1, n1, d1, T2, n2, d2) , n1, n2
#define DORVEX_PARAM_ARGS_3(T1, n1, d1, T2, n2, d2, T3, n3, d3) , n1, n2, n3
#define DORVEX_PARAM_ARGS_4(T1, n1, d1, T2, n2, d2, T3, n3, d3, T4, n4, d4) , n1, n2, n3, n4

// clang-format off
// Directions: In, Out, and InInteger for a 16-bit integer traced as a number rather than a Boolean.
#define DORVEX_PARAM_ROW_In(n) {#n, ParamDirection::In, false}
#define DORVEX_PARAM_ROW_Out(n) {#n, ParamDirection::Out, false}
#define DORVEX_PARAM_ROW_InInteger(n) {#n, ParamDirection::In, true}
#define DORVEX_PARAM_ROWS_0()
#define DORVEX_PARAM_ROWS_1(T1, n1, d1) DORVEX_PARAM_ROW_##d1(n1)
#define DORVEX_PARAM_ROWS_2(T1, n1, d1, T2, n2, d2) DORVEX_PARAM_ROW_##d1(n1), DORVEX_PARAM_ROW_##d2(n2)
#define DORVEX_PARAM_ROWS_3(T1, n1, d1, T2, n2, d2, T3, n3, d3) \
    DORVEX_PARAM_ROW_##d1(n1), DORVEX_PARAM_ROW_##d2(n2), DORVEX_PARAM_ROW_##d3(n3)
#define DORVEX_PARAM_ROWS_4(T1, n1, d1, T2, n2, d2, T3, n3, d3, T4, n4, d4) \
    DORVEX_PARAM_ROW_##d1(n1), DORVEX_PARAM_ROW_##d2(n2), DORVEX_PARAM_ROW_##d3(n3), DORVEX_PARAM_ROW_##d4(n4)
// clang-format on

#define DORVEX_PARAM_NAMES_0()
#define DORVEX_PARAM_NAMES_1(T1, n1, d1) n1
#define DORVEX_PARAM_NAMES_2(T1, n1, d1, T2, n2, d2) n1, n2
#define DORVEX_PARAM_NAMES_3(T1, n1, d1, T2, n2, d2, T3, n3, d3) n1, n2, n3
#define DORVEX_PARAM_NAMES_4(T1, n1, d1, T2, n2, d2, T3, n3, d3, T4, n4, d4) n1, n2, n3, n4
