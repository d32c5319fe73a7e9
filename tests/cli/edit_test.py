#!/usr/bin/python3
"""sonavist-cli edit: each operation against the rules written out here independently, the bank
edited in place, and the output left as it was on every refusal.

usage: edit_test.py CLI BANKS_DIR NO_ELEMENTS_BANK SCRATCH_DIR
"""
import os
import shutil
import subprocess
import sys
import unittest

CLI, BANKS, NO_ELEMENTS, SCRATCH = sys.argv[1:5]
DEMO1 = os.path.join(BANKS, "Demo1.s1v")
DEMO2 = os.path.join(BANKS, "Demo2.s1v")
DIRECTORY, COMMONS, ELEMENTS = 128, 2176, 62592


def voice(slot):
    number = int(slot[3:]) - 1
    return number + 128 if slot[1] == "2" else number


def read(path):
    with open(path, "rb") as file:
        return bytearray(file.read())


def common(image, v):
    return image[COMMONS + 236 * v:COMMONS + 236 * (v + 1)]


def carried(image, v):
    """The element blocks a send would carry, by element number."""
    found = {}
    for e in range(1024):
        owner, number = image[DIRECTORY + 2 * e], image[DIRECTORY + 2 * e + 1]
        if owner == v and number < 4:
            found[number] = e
    return [(n, image[ELEMENTS + 132 * e:ELEMENTS + 132 * (e + 1)]) for n, e in sorted(found.items())
            if image[ELEMENTS + 132 * e] != 0xFF]


def put(image, v, source, w):
    elements = carried(source, w)
    own = [e for e in range(1024) if image[DIRECTORY + 2 * e] == v
           and not image[DIRECTORY + 2 * e + 1] & 0x80]
    free = [e for e in range(1024) if image[DIRECTORY + 2 * e + 1] & 0x80]
    for (number, block), e in zip(elements, own + free):
        image[DIRECTORY + 2 * e:DIRECTORY + 2 * e + 2] = bytes([v, number])
        image[ELEMENTS + 132 * e:ELEMENTS + 132 * (e + 1)] = block
    for e in own[len(elements):]:
        image[DIRECTORY + 2 * e + 1] |= 0x80
    image[COMMONS + 236 * v:COMMONS + 236 * (v + 1)] = common(source, w)


def swap(image, v, w):
    a, b = common(image, v), common(image, w)
    image[COMMONS + 236 * v:COMMONS + 236 * (v + 1)] = b
    image[COMMONS + 236 * w:COMMONS + 236 * (w + 1)] = a
    for e in range(1024):
        at = DIRECTORY + 2 * e
        if not image[at + 1] & 0x80 and image[at] in (v, w):
            image[at] = w if image[at] == v else v


def run(*args):
    return subprocess.run([CLI, "edit", *args], capture_output=True, text=True)


class EditTest(unittest.TestCase):
    def setUp(self):
        self.out = os.path.join(SCRATCH, "edit-out.s1v")
        with open(self.out, "wb") as file:
            file.write(b"was here")

    def edited(self, *operations, bank=DEMO1):
        result = run(bank, "-o", self.out, *operations)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
        return read(self.out)

    def test_each_operation_changes_what_its_rule_names(self):
        demo1, demo2 = read(DEMO1), read(DEMO2)
        expected = bytearray(demo1)
        put(expected, voice("I1-005"), demo2, voice("I1-002"))
        self.assertEqual(self.edited("--put", f"I1-005={DEMO2}:I1-002"), expected)
        expected = bytearray(demo1)
        put(expected, voice("I2-128"), demo1, voice("I1-001"))
        self.assertEqual(self.edited("--put", "I2-128=I1-001"), expected)
        expected = bytearray(demo1)
        swap(expected, voice("I1-001"), voice("I2-064"))  # a drum voice moves too
        self.assertEqual(self.edited("--swap", "I1-001=I2-064"), expected)
        expected = bytearray(demo1)
        expected[COMMONS + 236 * 2:COMMONS + 236 * 2 + 12] = b"My Bass" + bytes(5)
        expected[COMMONS + 236 * 2 + 12] = 11
        self.assertEqual(self.edited("--rename", "I1-003=My Bass", "--category", "I1-003=Ld"),
                         expected)

    def test_operations_apply_in_order_on_the_bank_as_edited(self):
        demo1 = read(DEMO1)
        expected = bytearray(demo1)
        swap(expected, 0, 1)
        put(expected, 2, expected[:], 0)
        self.assertEqual(self.edited("--swap", "I1-001=I1-002", "--put", "I1-003=I1-001"),
                         expected)
        # A file is read as it is on disk, not as edited so far.
        expected = bytearray(demo1)
        swap(expected, 0, 1)
        put(expected, 2, demo1, 0)
        self.assertEqual(self.edited("--swap", "I1-001=I1-002", "--put", f"I1-003={DEMO1}:I1-001"),
                         expected)

    def test_colon_in_a_file_name(self):
        odd = os.path.join(SCRATCH, "a:b.s1v")
        shutil.copyfile(DEMO2, odd)
        expected = bytearray(read(DEMO1))
        put(expected, 0, read(DEMO2), 3)
        self.assertEqual(self.edited("--put", f"I1-001={odd}:I1-004"), expected)

    def test_out_may_be_the_bank_itself(self):
        bank = os.path.join(SCRATCH, "in-place.s1v")
        with open(bank, "wb") as file:
            file.write(read(DEMO1) + b"padding beyond the bank")
        os.chmod(bank, 0o640)
        expected = bytearray(read(DEMO1))
        swap(expected, 3, 4)
        result = run(bank, "-o", bank, "--swap", "I1-004=I1-005")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(read(bank), expected)
        self.assertEqual(os.stat(bank).st_mode & 0o777, 0o640)

    def test_refusals_write_nothing(self):
        cases = [
            (["--put", f"I1-005={DEMO1}:I1-022"], f"--put I1-005={DEMO1}:I1-022: Sorry, no drums yet."),
            (["--put", "I1-005=I2-064"], "--put I1-005=I2-064: Sorry, no drums yet."),
            (["--put", f"I1-001={NO_ELEMENTS}:I1-001"],
             f"--put I1-001={NO_ELEMENTS}:I1-001: Problem assembling patch."),
            (["--put", f"I1-001={SCRATCH}/none.s1v:I1-001"],
             f"--put I1-001={SCRATCH}/none.s1v:I1-001: Cannot open input file #1"),
            (["--rename", "I1-001=Thirteen char"],
             "--rename I1-001=Thirteen char: A name has 1 to 12 characters, not 13"),
            (["--rename", "I1-001=Café"],
             "--rename I1-001=Café: A name takes printable ASCII characters only, not \"é\""),
            (["--swap", "I1-001=I1-002", "--category", "I1-001=Qq"],
             "--category I1-001=Qq: unknown category code Qq"),
        ]
        for operations, message in cases:
            with self.subTest(message=message):
                result = run(DEMO1, "-o", self.out, *operations)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (1, "", message + "\n"))
                self.assertEqual(read(self.out), b"was here")
        self.assertEqual(sorted(os.listdir(SCRATCH)).count("edit-out.s1v"), 1)

    def test_no_room_names_the_bank_and_slot(self):
        # Demo1 with every directory entry owned by voice 200 but one of I1-001's.
        full = os.path.join(SCRATCH, "full.s1v")
        image = read(DEMO1)
        for e in range(1024):
            image[DIRECTORY + 2 * e:DIRECTORY + 2 * e + 2] = bytes([200, 0])
        image[DIRECTORY:DIRECTORY + 2] = bytes([0, 0])
        with open(full, "wb") as file:
            file.write(image)
        result = run(full, "-o", self.out, "--put", f"I1-001={DEMO1}:I1-001")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, f"--put I1-001={DEMO1}:I1-001: "
                                        "No room in full.s1v for the elements of I1-001\n")
        self.assertEqual(read(self.out), b"was here")

    def test_usage_errors(self):
        cases = [
            ([DEMO1, "--swap", "I1-001=I1-002"], "-o OUT is missing"),
            ([DEMO1, "-o", self.out], "OPERATION is missing"),
            (["-o", self.out, "--swap", "I1-001=I1-002"], "BANK is missing"),
            ([DEMO1, "-o", self.out, "--swap", "I1-001=I3-001"], "SLOT must be I1-001 to I2-128, not I3-001"),
            ([DEMO1, "-o", self.out, "--put", "I1-001"], "--put needs SLOT=..., not I1-001"),
            ([DEMO1, "-o", self.out, "--put", "I1-001=a.s1v"],
             "--put needs SLOT=SLOT or SLOT=FILE:SLOT, not I1-001=a.s1v"),
            ([DEMO1, "-o", self.out, "--rename"], "--rename needs a value (SLOT=...)"),
        ]
        for args, problem in cases:
            with self.subTest(problem=problem):
                result = run(*args)
                self.assertEqual(result.returncode, 2)
                self.assertTrue(result.stderr.startswith(f"sonavist-cli: {problem}\nusage:"),
                                result.stderr)
                self.assertEqual(read(self.out), b"was here")

    def test_unwritable_output_is_reported(self):
        result = run(DEMO1, "-o", os.path.join(SCRATCH, "no/such/dir.s1v"), "--swap", "I1-001=I1-002")
        self.assertEqual(result.returncode, 1)
        self.assertIn("cannot write", result.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
