#!/usr/bin/env python3
"""The inventory checker finds what a skin lacks: each case takes a small
skin that the inventory fully describes, breaks one thing, and expects the
checker to fail naming it."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-inventory.py")

INVENTORY = """\
document  Page.cml
control   BtnGo  Page.cml
control   cell  Page.cml
control   mark  Page.cml
text      ml_Go
"""

FILES = {
    "Skin/Vokari/Page.cml": '<Panel Name="Page"><Button Name="BtnGo" Text="ml_Go"/>'
                            '<ListCtrl2 Name="List" ItemStyle="Row"/>'
                            '<GroupListCtrl Name="Groups" TitleStyle="Head"/></Panel>',
    "Skin/Vokari/Row.cml": '<ListCtrlItem><TextBlock Name="cell"/></ListCtrlItem>',
    "Skin/Vokari/Head.cml": '<ListCtrlItem><TextBlock Name="mark"/></ListCtrlItem>',
}
for culture in ("en-US", "zh-CN", "zh-TW"):
    FILES[f"lang/{culture}/common.xaml"] = (
        '<ResourceDictionary><sys:String x:Key="ml_Go">Go</sys:String></ResourceDictionary>')
for name in ("OndwickEnu.dll", "OndwickChs.dll", "OndwickCht.dll"):
    FILES[f"lang/{name}"] = "[STRING]\n"


def run_checker(changes):
    """Lays out the small skin with changes (path: text, or None to leave the
    file out) and returns the checker's exit code and output."""
    with tempfile.TemporaryDirectory() as folder:
        files = dict(FILES)
        files.update(changes)
        for path, text in files.items():
            if text is None:
                continue
            full = os.path.join(folder, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        inventory = os.path.join(folder, "inventory.txt")
        with open(inventory, "w", encoding="utf-8") as f:
            f.write(INVENTORY)
        result = subprocess.run([sys.executable, CHECKER, "--inventory", inventory,
                                 "--folder", folder], capture_output=True, text=True)
        return result.returncode, result.stdout


class CheckInventoryTest(unittest.TestCase):
    def test_complete_skin_passes(self):
        code, output = run_checker({})
        self.assertEqual(code, 0, output)

    def test_each_missing_thing_is_named(self):
        cases = [
            ("document missing", {"Skin/Vokari/Page.cml": None}, "document Page.cml is missing"),
            ("document malformed", {"Skin/Vokari/Page.cml": '<Panel Name="Page">'},
             "document Page.cml is not well-formed"),
            ("control missing", {"Skin/Vokari/Page.cml": '<Panel><ListCtrl2 ItemStyle="Row"/>'
                                 '<GroupListCtrl TitleStyle="Head"/></Panel>'},
             "control BtnGo is not named in Page.cml"),
            ("item template missing", {"Skin/Vokari/Row.cml": None},
             "control cell is not named in Page.cml"),
            ("title template without the name", {"Skin/Vokari/Head.cml": "<ListCtrlItem/>"},
             "control mark is not named in Page.cml"),
            ("text missing in one culture", {"lang/zh-TW/common.xaml": "<ResourceDictionary/>"},
             "text ml_Go is missing in zh-TW"),
        ]
        for label, changes, expected in cases:
            with self.subTest(label):
                code, output = run_checker(changes)
                self.assertEqual(code, 1, output)
                self.assertIn(expected, output)

    def test_templates_that_name_each_other_end(self):
        code, output = run_checker({"Skin/Vokari/Row.cml":
                                    '<ListCtrlItem ItemStyle="Page"><TextBlock Name="cell"/>'
                                    '</ListCtrlItem>'})
        self.assertEqual(code, 0, output)


if __name__ == "__main__":
    unittest.main()
