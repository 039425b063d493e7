/// Padding for the positions of an interface's table that nobody calls.
#pragma once

/// Fills the positions `first` to `last`, both written as plain numbers, with methods that answer E_NOTIMPL.
#define OXAR_UNUSED_SLOTS(first, last) OXAR_PAD_FROM_##first(last) static_assert((first) <= (last))

// The preprocessor cannot count, so each position has a macro that pads it and hands over to the next one,
// and a probe that ends the chain when that position is the last.
// clang-format off
#define OXAR_PAD(n, next, last) virtual HRESULT Unused##n() { return E_NOTIMPL; } \
    OXAR_PAD_CHOOSE(OXAR_PAD_END_##n##_##last, OXAR_PAD_FROM_##next, ~)
// Takes its arguments as a variadic list so that they are expanded before OXAR_PAD_SECOND splits
// them. A probe that is defined brings a comma of its own, which moves the other arguments one
// place to the right. If OXAR_PAD passed the probe straight to OXAR_PAD_SECOND, it would count as
// one argument whatever it expands to, and the chain would never pick OXAR_PAD_STOP.
#define OXAR_PAD_CHOOSE(...) OXAR_PAD_SECOND(__VA_ARGS__)
// Picks what follows the first comma. With last = 10, position 9 gives (OXAR_PAD_END_9_10,
// OXAR_PAD_FROM_10, ~): that probe is not defined, so the next position's macro is picked.
// Position 10 gives (~, OXAR_PAD_STOP, OXAR_PAD_FROM_11, ~), so the stop is picked. The `~` that
// OXAR_PAD passes last leaves something for the `...` when the probe adds nothing.
#define OXAR_PAD_SECOND(first, second, ...) second
// Swallows the `(last)` that follows the chosen name and leaves nothing behind, so the chain ends
// without a stray token in the interface.
#define OXAR_PAD_STOP(last)

// The table starts at 3 because positions 0 to 2 belong to IUnknown's QueryInterface, AddRef and
// Release. The trailing `(last)` stands outside OXAR_PAD on purpose: it calls whichever macro name
// OXAR_PAD leaves at its end, once that expansion is over. Inside OXAR_PAD, the call would meet
// OXAR_PAD again during its own expansion, where the preprocessor leaves a macro's name untouched,
// and the chain would break at the second position.
#define OXAR_PAD_FROM_3(last) OXAR_PAD(3, 4, last)(last)
// The first two numbers must be the position and its direct successor. A skipped number would drop
// a method from a range that crosses it, and the interface's later methods would move up the
// table, possibly with no compile error.
#define OXAR_PAD_FROM_4(last) OXAR_PAD(4, 5, last)(last)
#define OXAR_PAD_FROM_5(last) OXAR_PAD(5, 6, last)(last)
#define OXAR_PAD_FROM_6(last) OXAR_PAD(6, 7, last)(last)
#define OXAR_PAD_FROM_7(last) OXAR_PAD(7, 8, last)(last)
#define OXAR_PAD_FROM_8(last) OXAR_PAD(8, 9, last)(last)
#define OXAR_PAD_FROM_9(last) OXAR_PAD(9, 10, last)(last)
#define OXAR_PAD_FROM_10(last) OXAR_PAD(10, 11, last)(last)
// OXAR_UNUSED_SLOTS(11, 13) in IStepProgressor enters here. OXAR_PAD_END_11_13 and
// OXAR_PAD_END_12_13 do not exist, so 11 hands over to 12 and 12 to 13; OXAR_PAD_END_13_13 exists
// and stops the chain. The result is Unused11, Unused12 and Unused13, which puts SetPosition at
// 14.
#define OXAR_PAD_FROM_11(last) OXAR_PAD(11, 12, last)(last)
#define OXAR_PAD_FROM_12(last) OXAR_PAD(12, 13, last)(last)
#define OXAR_PAD_FROM_13(last) OXAR_PAD(13, 14, last)(last)
#define OXAR_PAD_FROM_14(last) OXAR_PAD(14, 15, last)(last)
#define OXAR_PAD_FROM_15(last) OXAR_PAD(15, 16, last)(last)
#define OXAR_PAD_FROM_16(last) OXAR_PAD(16, 17, last)(last)
#define OXAR_PAD_FROM_17(last) OXAR_PAD(17, 18, last)(last)
#define OXAR_PAD_FROM_18(last) OXAR_PAD(18, 19, last)(last)
#define OXAR_PAD_FROM_19(last) OXAR_PAD(19, 20, last)(last)
// The position is part of the method's name, so padding in a derived interface adds new entries:
// IQuickDrawTracker's Unused20 lies beside the Unused10 to Unused14 it inherits from ITrackCancel.
// Padding a number again that a base has already padded would override the base's method and add
// no entry.
#define OXAR_PAD_FROM_20(last) OXAR_PAD(20, 21, last)(last)
#define OXAR_PAD_FROM_21(last) OXAR_PAD(21, 22, last)(last)
#define OXAR_PAD_FROM_22(last) OXAR_PAD(22, 23, last)(last)
#define OXAR_PAD_FROM_23(last) OXAR_PAD(23, 24, last)(last)
#define OXAR_PAD_FROM_24(last) OXAR_PAD(24, 25, last)(last)
#define OXAR_PAD_FROM_25(last) OXAR_PAD(25, 26, last)(last)
#define OXAR_PAD_FROM_26(last) OXAR_PAD(26, 27, last)(last)
#define OXAR_PAD_FROM_27(last) OXAR_PAD(27, 28, last)(last)
#define OXAR_PAD_FROM_28(last) OXAR_PAD(28, 29, last)(last)
#define OXAR_PAD_FROM_29(last) OXAR_PAD(29, 30, last)(last)
#define OXAR_PAD_FROM_30(last) OXAR_PAD(30, 31, last)(last)
#define OXAR_PAD_FROM_31(last) OXAR_PAD(31, 32, last)(last)
#define OXAR_PAD_FROM_32(last) OXAR_PAD(32, 33, last)(last)
#define OXAR_PAD_FROM_33(last) OXAR_PAD(33, 34, last)(last)
#define OXAR_PAD_FROM_34(last) OXAR_PAD(34, 35, last)(last)
#define OXAR_PAD_FROM_35(last) OXAR_PAD(35, 36, last)(last)
#define OXAR_PAD_FROM_36(last) OXAR_PAD(36, 37, last)(last)
#define OXAR_PAD_FROM_37(last) OXAR_PAD(37, 38, last)(last)
#define OXAR_PAD_FROM_38(last) OXAR_PAD(38, 39, last)(last)
#define OXAR_PAD_FROM_39(last) OXAR_PAD(39, 40, last)(last)
#define OXAR_PAD_FROM_40(last) OXAR_PAD(40, 41, last)(last)
#define OXAR_PAD_FROM_41(last) OXAR_PAD(41, 42, last)(last)
#define OXAR_PAD_FROM_42(last) OXAR_PAD(42, 43, last)(last)
#define OXAR_PAD_FROM_43(last) OXAR_PAD(43, 44, last)(last)
#define OXAR_PAD_FROM_44(last) OXAR_PAD(44, 45, last)(last)
#define OXAR_PAD_FROM_45(last) OXAR_PAD(45, 46, last)(last)
#define OXAR_PAD_FROM_46(last) OXAR_PAD(46, 47, last)(last)
#define OXAR_PAD_FROM_47(last) OXAR_PAD(47, 48, last)(last)
#define OXAR_PAD_FROM_48(last) OXAR_PAD(48, 49, last)(last)
#define OXAR_PAD_FROM_49(last) OXAR_PAD(49, 50, last)(last)
#define OXAR_PAD_FROM_50(last) OXAR_PAD(50, 51, last)(last)
#define OXAR_PAD_FROM_51(last) OXAR_PAD(51, 52, last)(last)
#define OXAR_PAD_FROM_52(last) OXAR_PAD(52, 53, last)(last)
#define OXAR_PAD_FROM_53(last) OXAR_PAD(53, 54, last)(last)
#define OXAR_PAD_FROM_54(last) OXAR_PAD(54, 55, last)(last)
#define OXAR_PAD_FROM_55(last) OXAR_PAD(55, 56, last)(last)
#define OXAR_PAD_FROM_56(last) OXAR_PAD(56, 57, last)(last)
#define OXAR_PAD_FROM_57(last) OXAR_PAD(57, 58, last)(last)
#define OXAR_PAD_FROM_58(last) OXAR_PAD(58, 59, last)(last)
#define OXAR_PAD_FROM_59(last) OXAR_PAD(59, 60, last)(last)
#define OXAR_PAD_FROM_60(last) OXAR_PAD(60, 61, last)(last)
#define OXAR_PAD_FROM_61(last) OXAR_PAD(61, 62, last)(last)
#define OXAR_PAD_FROM_62(last) OXAR_PAD(62, 63, last)(last)
#define OXAR_PAD_FROM_63(last) OXAR_PAD(63, 64, last)(last)
#define OXAR_PAD_FROM_64(last) OXAR_PAD(64, 65, last)(last)
#define OXAR_PAD_FROM_65(last) OXAR_PAD(65, 66, last)(last)
#define OXAR_PAD_FROM_66(last) OXAR_PAD(66, 67, last)(last)
#define OXAR_PAD_FROM_67(last) OXAR_PAD(67, 68, last)(last)
#define OXAR_PAD_FROM_68(last) OXAR_PAD(68, 69, last)(last)
#define OXAR_PAD_FROM_69(last) OXAR_PAD(69, 70, last)(last)
#define OXAR_PAD_FROM_70(last) OXAR_PAD(70, 71, last)(last)
#define OXAR_PAD_FROM_71(last) OXAR_PAD(71, 72, last)(last)
#define OXAR_PAD_FROM_72(last) OXAR_PAD(72, 73, last)(last)
#define OXAR_PAD_FROM_73(last) OXAR_PAD(73, 74, last)(last)
#define OXAR_PAD_FROM_74(last) OXAR_PAD(74, 75, last)(last)
#define OXAR_PAD_FROM_75(last) OXAR_PAD(75, 76, last)(last)
#define OXAR_PAD_FROM_76(last) OXAR_PAD(76, 77, last)(last)
#define OXAR_PAD_FROM_77(last) OXAR_PAD(77, 78, last)(last)
#define OXAR_PAD_FROM_78(last) OXAR_PAD(78, 79, last)(last)
#define OXAR_PAD_FROM_79(last) OXAR_PAD(79, 80, last)(last)
// The highest position that can be padded. The name OXAR_PAD_FROM_81 is harmless in a range that
// ends at 80, because the probe discards it. A range whose end is above 80, or below its start,
// such as (9, 8), meets no matching probe, runs through to OXAR_PAD_FROM_81 and fails to compile.
#define OXAR_PAD_FROM_80(last) OXAR_PAD(80, 81, last)(last)

// Probes exist only for pairs of equal numbers, so one is found only when the position being
// padded is also the last. The comma in the value does the work: `~` fills the first place and
// pushes OXAR_PAD_STOP into the second, ahead of the next position's macro. OXAR_PAD_STOP is
// written without parentheses so that it stays a mere name until `(last)` follows it.
#define OXAR_PAD_END_3_3 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_4_4 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_5_5 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_6_6 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_7_7 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_8_8 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_9_9 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_10_10 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_11_11 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_12_12 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_13_13 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_14_14 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_15_15 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_16_16 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_17_17 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_18_18 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_19_19 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_20_20 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_21_21 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_22_22 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_23_23 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_24_24 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_25_25 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_26_26 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_27_27 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_28_28 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_29_29 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_30_30 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_31_31 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_32_32 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_33_33 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_34_34 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_35_35 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_36_36 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_37_37 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_38_38 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_39_39 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_40_40 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_41_41 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_42_42 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_43_43 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_44_44 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_45_45 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_46_46 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_47_47 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_48_48 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_49_49 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_50_50 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_51_51 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_52_52 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_53_53 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_54_54 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_55_55 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_56_56 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_57_57 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_58_58 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_59_59 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_60_60 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_61_61 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_62_62 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_63_63 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_64_64 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_65_65 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_66_66 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_67_67 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_68_68 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_69_69 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_70_70 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_71_71 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_72_72 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_73_73 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_74_74 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_75_75 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_76_76 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_77_77 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_78_78 ~, OXAR_PAD_STOP
#define OXAR_PAD_END_79_79 ~, OXAR_PAD_STOP
// Must reach as far as the OXAR_PAD_FROM_ macros do. To pad position 81, add both OXAR_PAD_FROM_81
// and OXAR_PAD_END_81_81; without the probe, a range that ends at 81 would run on to 82.
#define OXAR_PAD_END_80_80 ~, OXAR_PAD_STOP
// clang-format on
