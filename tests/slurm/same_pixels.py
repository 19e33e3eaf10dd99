"""Exit 0 when every image named in REFERENCE_FOLDER has a twin of the same name in OTHER_FOLDER
with the same size, channels and pixel values (read through OpenImageIO); else name the first
difference and exit 1."""
import os
import sys

import OpenImageIO as oiio


def pixels(path):
    image = oiio.ImageInput.open(path)
    if image is None:
        raise RuntimeError(f"{path}: {oiio.geterror()}")
    try:
        data = image.read_image(oiio.UNKNOWN)
        if data is None:
            raise RuntimeError(f"{path}: {image.geterror()}")
        return data
    finally:
        image.close()


def main(reference, other):
    names = sorted(n for n in os.listdir(reference) if not n.startswith("."))
    for name in names:
        a = pixels(os.path.join(reference, name))
        b = pixels(os.path.join(other, name))
        if a.shape != b.shape or a.dtype != b.dtype or a.tobytes() != b.tobytes():
            print(f"{name}: pixels differ from the reference", file=sys.stderr)
            return 1
    print(f"{len(names)} images pixel-identical")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
