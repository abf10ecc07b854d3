"""Reads the main window of the running viewer through the accessibility bus (AT-SPI), as a
screen reader does, and checks the tree of accessible objects: roles, names, descriptions.

Usage: accessible_tree.py dump            prints the tree
       accessible_tree.py check FILE W H  checks it, the view showing FILE of W x H pixels
       accessible_tree.py name ROLE       prints the name of the first object of that role
"""

import sys
import time

import pyatspi


def viewer():
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == "Mirelune":
                for window in app:
                    if window is not None and window.name == "Mirelune":
                        return window
        time.sleep(0.1)
    sys.exit("FAIL: no window of mirelune on the accessibility bus")


def tree(node, depth=0):
    """(depth, role, name, description) of every object under node, in order."""
    out = [(depth, node.getRoleName(), node.name, node.description)]
    for child in node:
        if child is not None:
            out.extend(tree(child, depth + 1))
    return out


def find(nodes, role, name=None, description=None):
    for node in nodes:
        if node[1] == role and (name is None or node[2] == name) and (description is None or node[3] == description):
            return node
    return None


def under(window, parent_name):
    """The objects under the first object of that name."""
    def walk(node):
        if node.name == parent_name:
            return node
        for child in node:
            if child is not None:
                found = walk(child)
                if found is not None:
                    return found
        return None
    found = walk(window)
    return [] if found is None else tree(found)[1:]


# role, name, description, the object it lies under (by name)
EXPECTED = [
    ("tool bar", "Barre d'outils", "Disque, options de décodage JPEG et commandes", None),
    # A combo box is named by its selected line on this desktop; its hint describes it.
    ("combo box", None, "Choisir un disque", "Barre d'outils"),
    ("combo box", "1:1", "Taille", "Barre d'outils"),
    ("combo box", "24 bits", "Format Pixel", "Barre d'outils"),
    ("combo box", "Couleur", "Couleur ou gris", "Barre d'outils"),
    ("combo box", "Qualité", "Performance", "Barre d'outils"),
    ("check box", "JPEG Progressif", "JPEG Progressif", "Barre d'outils"),
    ("check box", "Visualisation incrémentale", "Visualisation incrémentale", "Barre d'outils"),
    ("push button", "Précédente", "Précédente", "Barre d'outils"),
    ("push button", "Suivante", "Suivante", "Barre d'outils"),
    ("push button", "Aide (F1)", "Aide (F1)", "Barre d'outils"),
    ("push button", "CopyRight", "CopyRight", "Barre d'outils"),
    ("push button", "Quitter", "Quitter", "Barre d'outils"),
    ("panel", "Dossiers et fichiers", "Choisir un dossier, puis un fichier", None),
    ("split pane", "Séparateur des dossiers et des fichiers",
     "Faire glisser pour changer la hauteur de la liste des dossiers", "Dossiers et fichiers"),
    ("split pane", "Séparateur de la colonne et de l'image", "Faire glisser pour changer la largeur de la colonne",
     None),
]


def check(window, file_name, width, height):
    nodes = tree(window)
    failures = []
    if nodes[0][1] != "frame":
        failures.append("the window's role is %r" % nodes[0][1])
    for role, name, description, parent in EXPECTED:
        scope = nodes if parent is None else under(window, parent)
        node = find(scope, role, name, description if name is None else None)
        if node is None:
            failures.append("no %s %r%s" % (role, name or description, "" if parent is None else " under %r" % parent))
        elif node[3] != description:
            failures.append("%s %r: description %r, not %r" % (role, name, node[3], description))
    lists = [n for n in under(window, "Dossiers et fichiers") if n[1] == "list"]
    want_lists = [("images", "Double-cliquer sur un dossier"), (file_name, "Cliquer sur un fichier pour l'afficher")]
    if [(n[2], n[3]) for n in lists] != want_lists:
        failures.append("the lists say %r, not %r" % ([(n[2], n[3]) for n in lists], want_lists))
    view = find(nodes, "image")
    want = (file_name, "%d x %d pixels" % (width, height))
    if view is None or (view[2], view[3]) != want:
        failures.append("the view says %r, not %r" % (view and (view[2], view[3]), want))
    # Every control has a name and a description (the lines of a drop-down list are its items).
    for depth, role, name, description in nodes:
        if role in ("list item",) or (role == "list" and depth > 2 and not name and not description):
            continue
        if not name or not description:
            failures.append("a %s without a name or a description: %r %r" % (role, name, description))
    return failures


def main():
    window = viewer()
    if sys.argv[1] == "dump":
        for depth, role, name, description in tree(window):
            print("%s%s %r %r" % ("  " * depth, role, name, description))
        return 0
    if sys.argv[1] == "check":
        failures = check(window, sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
        for f in failures:
            print("FAIL: " + f)
        return 1 if failures else 0
    return 2


if __name__ == "__main__":
    sys.exit(main())
