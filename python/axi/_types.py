"""Type names of the package's numpy arrays, for its type hints."""

from typing import Any

import numpy as np
from numpy.typing import NDArray

# Any numpy array (the package's data: (channels, samples)), and any element type.
Array = NDArray[Any]
DType = np.dtype[Any]
