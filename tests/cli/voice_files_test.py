#!/usr/bin/python3
"""sonavist-cli on files of voice dumps: every demo-bank voice exported to .syx and .mid and read
back, its rows and rebuilt dumps equal to the bank's; slots past 999; wrong slots; a file's voice
put into a bank.

usage: voice_files_test.py CLI BANKS_DIR SCRATCH_DIR
"""
import os
import subprocess
import sys
import unittest

CLI, BANKS, SCRATCH = sys.argv[1:4]


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True)


def rows(path):
    result = run("list", "--show-inits", path)
    assert result.returncode == 0, result.stderr
    return [line.split("\t") for line in result.stdout.decode("latin-1").splitlines()]


class VoiceFilesTest(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.join(SCRATCH, "voice-files-" + self.id().rsplit(".", 1)[-1])
        os.makedirs(self.dir, exist_ok=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def test_every_demo_voice_comes_back(self):
        for bank in ("Demo1", "Demo2"):
            source = os.path.join(BANKS, bank + ".s1v")
            sent = [row for row in rows(source) if row[0] != "Dr"]
            syx = self.path(bank + ".syx")
            self.assertEqual(run("export", source, "-o", syx).returncode, 0)
            with open(syx, "rb") as f:
                original = f.read()
            for ending in ("syx", "mid"):
                with self.subTest(bank=bank, ending=ending):
                    exported = self.path(f"{bank}-export.{ending}")
                    self.assertEqual(run("export", source, "-o", exported).returncode, 0)
                    listed = rows(exported)
                    self.assertEqual([(r[0], r[2]) for r in listed], [(r[0], r[2]) for r in sent])
                    self.assertEqual([r[1] for r in listed],
                                     [f"M-{n:03d}" for n in range(1, len(sent) + 1)])
                    again = self.path(f"{bank}-again-{ending}.syx")
                    result = run("export", exported, "-o", again)
                    self.assertEqual((result.returncode, result.stderr), (0, b""))
                    with open(again, "rb") as f:
                        self.assertEqual(f.read(), original)
                    third = run("dump", exported, f"M-{len(sent):03d}").stdout
                    self.assertEqual(third, run("dump", source, sent[-1][1]).stdout)

    def test_dumps_past_999_are_said_to_be_left_out(self):
        one = run("dump", os.path.join(BANKS, "Demo1.s1v"), "I1-001").stdout
        many = self.path("many.syx")
        with open(many, "wb") as f:
            f.write(one * 1001)
        result = run("list", many)
        self.assertEqual(result.returncode, 0)
        lines = result.stdout.decode().splitlines()
        self.assertEqual((len(lines), lines[-1]), (999, "Pf\tM-999\tVelvet Grand"))
        self.assertEqual(result.stderr.decode(),
                         f"sonavist-cli: {many}: 2 voice dumps after the 999th left out\n")

    def test_slots_of_a_file(self):
        syx = self.path("two.syx")
        bank = os.path.join(BANKS, "Demo1.s1v")
        self.assertEqual(run("export", bank, "I1-001", "I1-022", "I1-002", "-o", syx).returncode,
                         0)
        cases = [
            (["dump", syx, "I1-001"], 2, "SLOT must be M-001 to M-999, not I1-001"),
            (["export", syx, "M-1", "-o", self.path("x.syx")], 2,
             "SLOT must be M-001 to M-999, not M-1"),
            (["dump", syx, "M-003"], 1, f"sonavist-cli: {syx} has no voice M-003 (M-001 to M-002)"),
            (["send", syx, "M-000"], 2, "SLOT must be M-001 to M-999, not M-000"),
            (["dump", bank, "M-001"], 2, "SLOT must be I1-001 to I2-128, not M-001"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, status)
                self.assertIn(message, result.stderr.decode())
                self.assertFalse(os.path.exists(self.path("x.syx")))

    def test_put_takes_a_voice_of_a_file(self):
        bank = os.path.join(BANKS, "Demo2.s1v")
        syx = self.path("two.syx")
        run("export", os.path.join(BANKS, "Demo1.s1v"), "I1-003", "I1-001", "-o", syx)
        out = self.path("out.s1v")
        result = run("edit", bank, "--put", f"I1-005={syx}:M-002", "-o", out)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(["Pf", "I1-005", "Velvet Grand"], rows(out))
        self.assertEqual(run("dump", out, "I1-005").stdout, run("dump", syx, "M-002").stdout)
        refused = self.path("refused.s1v")
        result = run("edit", bank, "--put", f"I1-005={syx}:M-003", "-o", refused)
        self.assertEqual(result.returncode, 1)
        self.assertIn("the file has no voice M-003 (M-001 to M-002)", result.stderr.decode())
        self.assertFalse(os.path.exists(refused))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
