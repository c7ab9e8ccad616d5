"""Drawing code behind make_assets.py."""
